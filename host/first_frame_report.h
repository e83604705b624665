#pragma once

#include <QElapsedTimer>

class QQuickWindow;

namespace fenro {

// For start-up measurements: when FENRO_REPORT_FIRST_FRAME=1, prints one line
// to standard output on the first frame that shows inbox rows:
//   first-inbox-frame ms=<since start> vmrss-kb=<resident> vmhwm-kb=<peak>
// `sinceStart` runs from the beginning of main. Does nothing otherwise.
void reportFirstInboxFrameIfAsked(QQuickWindow* window, QElapsedTimer sinceStart);

}  // namespace fenro
