// The folder the program starts in when it is given a path on its command line: the folder
// itself, or the folder that holds the file.
#pragma once

#include <string>

// Makes that folder the working directory, which the browser lists first. Raises EInOutError
// (by the system's error code) when the path is not there or its folder cannot be entered or
// listed; the working directory then stays as it was.
void EnterStartFolder(const std::string& path);
