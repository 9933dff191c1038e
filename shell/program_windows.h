// The program's windows as start-up builds them, for the program itself and for everything that
// runs it in-process (the window tests, the browser benchmark).
#pragma once

// The splash window, shown and painted at once: it stays up while the windows are built and goes
// away by itself the first time it loses the activation.
void ShowSplash();

// The six windows in start-up order: the browser (the main window), the view window, the slide
// show dialog, About, README, the properties dialog.
void CreateProgramWindows();

// The six windows freed newest first and their globals cleared; the hint handler goes with the
// browser. Leaves the program as before CreateProgramWindows, so that it can run again.
void DestroyProgramWindows();
