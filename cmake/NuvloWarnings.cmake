# Warnings are errors everywhere; only g++ 12's known false positives are silenced, by name.
function(nuvlo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
      -Wno-maybe-uninitialized   # coroutine frames and std::optional inside Asio
      -Wno-restrict              # std::string operator+ inlining, GCC bug 105329
      -Wno-array-bounds          # std::string SSO inlining, GCC bug 105651
      -Wno-stringop-overflow     # same family as above, GCC bug 106199
      -Wno-mismatched-new-delete) # coroutine frames' aligned operator new, GCC bug 109224
  endif()
endfunction()
