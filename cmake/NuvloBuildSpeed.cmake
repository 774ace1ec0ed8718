# Build speed: the build is limited by total compile work, so debug information is kept to line
# tables (-g1: back traces and profiles still name functions and lines) and linking uses lld.
include(CheckLinkerFlag)

foreach(config RELWITHDEBINFO DEBUG)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
endforeach()

check_linker_flag(CXX -fuse-ld=lld NUVLO_HAS_LLD)
if(NUVLO_HAS_LLD)
  add_link_options(-fuse-ld=lld)
else()
  message(WARNING "lld not found (scripts/install-deps installs it); linking with the default linker")
endif()
