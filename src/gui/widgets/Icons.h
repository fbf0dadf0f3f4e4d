#pragma once
// Every picture of the program, drawn with QPainter at 1x and 2x so that it stays
// crisp on HiDPI screens. No image files and no theme icons are used.

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace ts::gui {

// The program's own icon: two overlapping sheets under a magnifier.
QIcon ApplicationIcon();
// The Next/Back button glyphs: 0 Back, 1 Next, 2 Stop, 3 Pause, 4 Continue.
QIcon NextBackGlyph(int index);
// The result toolbar pictures: 0 run, 1 select, 2 select copies, 3 select automatically,
// 4 select all, 5 select none, 6 invert, 7 save result, 8 restore-select, 9 mail show.
QIcon ToolbarIcon(int index);
// The picture in a page's top panel, 48x48 logical: 0 generic/wizard, 1 search,
// 2 results, 3 action, 4 restore, 5 mail.
QPixmap PageTopPicture(int task);
// The 13 frames of the search animation, 16x16 logical.
QList<QIcon> AnimationFrames();

} // namespace ts::gui
