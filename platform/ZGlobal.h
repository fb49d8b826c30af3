#pragma once

#include <QRect>

// The phone's screen geometry. The main window opens at the screen's size
// and lays out its title strip and soft-key bar with these heights.
class ZGlobal {
public:
    static constexpr int screenWidth = 240;
    static constexpr int screenHeight = 320;
    static constexpr int titleStripHeight = 26;
    static constexpr int softKeyBarHeight = 30;

    // The screen's content area: the whole screen in full-screen mode,
    // otherwise the part between the title strip and the soft-key bar.
    static QRect getContentR(bool fullScreen);
};
