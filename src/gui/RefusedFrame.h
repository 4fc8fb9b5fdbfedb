// The red frame over a box whose text is not the value in force (the main window's boxes, the sweep's
// ranges). It lies on top of the box and draws only the frame: the box keeps the look of the desktop, its
// size and its arrows, and takes every click.
#pragma once

class QWidget;

namespace quarnel {

// Shows or hides the red frame over a box, making it the first time it is shown.
void ShowRefusedFrame(QWidget& box, bool shown);

}  // namespace quarnel
