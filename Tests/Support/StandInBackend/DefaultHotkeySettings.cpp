#include "Support/StandInBackend/DefaultHotkeySettings.h"

namespace nuvlo::testing {

std::string defaultHotkeySettings()
{
    return R"({"capture_screen":{"key":"","enabled":false,"modifiers":[]},)"
           R"("transcribe_audio":{"key":"","enabled":true,"modifiers":[],"is_double_press":true,"double_press_key":"command"},)"
           R"("streaming_transcription":{"key":"","enabled":false,"modifiers":[]},)"
           R"("conversation_toggle":{"key":"F8","enabled":true,"modifiers":[]},)"
           R"("insert_assistant_output":{"key":"","enabled":false,"modifiers":[]},)"
           R"("assistant_session":{"key":"","enabled":true,"modifiers":[],"is_double_press":true,"double_press_key":"option"},)"
           R"("agent_task":{"key":"Space","enabled":true,"modifiers":["option"]},)"
           R"("home_board_toggle":{"key":"B","enabled":true,"modifiers":["control","option"]}})";
}

} // namespace nuvlo::testing
