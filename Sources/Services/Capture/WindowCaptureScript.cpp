#include "Services/Capture/WindowCaptureScript.h"

namespace nuvlo {

std::string_view frontmostWindowScriptTemplate()
{
    // "|" in a title would split the answer's fields, so it becomes U+23AE.
    static constexpr std::string_view script = R"script(tell application "System Events"
	set frontProcess to first application process whose frontmost is true
	set appName to name of frontProcess
	set bundleID to "unknown"
	try
		set bundleID to bundle identifier of frontProcess
	end try
	set excludedBundleIDs to __EXCLUDED_BUNDLE_IDS__
	ignoring case
		if excludedBundleIDs contains bundleID then
			return appName & "||" & bundleID & "|policy_skip:excluded_app"
		end if
	end ignoring
	if (count of windows of frontProcess) is 0 then
		return appName & "|No Window|" & bundleID & "|no_capture"
	end if
	set frontWindow to window 1 of frontProcess
	set windowTitle to "Unknown"
	try
		set windowName to name of frontWindow
		if windowName is not missing value then set windowTitle to windowName
	end try
	set AppleScript's text item delimiters to "|"
	set titlePieces to text items of windowTitle
	set AppleScript's text item delimiters to "⎮"
	set windowTitle to titlePieces as text
	set AppleScript's text item delimiters to ""
	try
		set windowPosition to position of frontWindow
		set windowSize to size of frontWindow
		set captureX to item 1 of windowPosition
		set captureY to item 2 of windowPosition
		set captureWidth to item 1 of windowSize
		set captureHeight to item 2 of windowSize
		set timeStamp to do shell script "/bin/date +%Y%m%d_%H%M%S"
		set captureFolder to (POSIX path of (path to home folder)) & "/.nuvlo/data/temp/"
		do shell script "/bin/mkdir -p " & quoted form of captureFolder
		set capturePath to captureFolder & "capture_" & timeStamp & ".png"
		try
			set captureCommand to "screencapture -x -R " & captureX & "," & captureY & "," & captureWidth & "," & captureHeight & " " & quoted form of capturePath
			set captureOutput to do shell script captureCommand & " 2>&1"
			delay 0.2
			try
				set fileExists to do shell script "[ -f " & quoted form of capturePath & " ] && echo 'true' || echo 'false'"
				if fileExists is "true" then
					set fileSize to (do shell script "/usr/bin/stat -f%z " & quoted form of capturePath) as integer
					if fileSize < 1000 then
						set captureStatus to "error: screen recording permission likely denied - captured file too small (" & fileSize & " bytes)"
					else
						set captureStatus to capturePath
					end if
				else
					set captureStatus to "error: capture file not created, screencapture output: " & captureOutput
				end if
			on error checkError
				set captureStatus to "error: file check failed: " & checkError
			end try
		on error captureError
			if captureError contains "authorization" or captureError contains "permission" or captureError contains "denied" then
				set captureStatus to "error: screen recording permission denied - " & captureError
			else
				set captureStatus to "error: screencapture failed: " & captureError
			end if
		end try
	on error regionError
		set captureStatus to "error: window region capture failed: " & regionError
	end try
	return appName & "|" & windowTitle & "|" & bundleID & "|" & captureStatus
end tell
)script";
    return script;
}

} // namespace nuvlo
