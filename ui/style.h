#pragma once

// Chooses the style the windows are drawn in, before any is made. The windows
// are built with the system's colours and classic bevels; on Windows 11 Qt
// would pick a style that paints frames, buttons and their faces in colours of
// its own, so there the style Qt picks on Windows 10 draws them too.
void chooseStyle();
