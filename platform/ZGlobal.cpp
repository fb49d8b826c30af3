/*
 * Computes the content rectangle; outside full-screen mode it is 264 pixels high, from y 26.
 */
#include "platform/ZGlobal.h"

QRect ZGlobal::getContentR(bool fullScreen) {
    if (fullScreen)
        return QRect(0, 0, screenWidth, screenHeight);
    return QRect(0, titleStripHeight, screenWidth,
                 screenHeight - titleStripHeight - softKeyBarHeight);
}
