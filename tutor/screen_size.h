// The size of the machine's screen, read once at start-up and kept for the
// rest of the run: the display set-up and the full-screen switch allow a
// window only on a screen larger than the program's 1024 by 768 frame by a
// margin. Tests set the size they need.
#pragma once

// The desktop's width and height in pixels as the display context read them;
// 0 while there is no display.
int GetScreenWidth();
int GetScreenHeight();

// Keeps GetScreenWidth and GetScreenHeight as the screen size of the run.
void ReadScreenSize();
// Keeps the given size instead.
void SetScreenSize(int width, int height);

// The kept size; 0 by 0 until one is kept.
int GetStoredScreenWidth();
int GetStoredScreenHeight();
