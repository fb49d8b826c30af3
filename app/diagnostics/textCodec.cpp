/*
 * Looks up one codec during static initialization; getTextCodec() returns that same pointer.
 */
#include "app/diagnostics/textCodec.h"

#include "platform/TextCodec.h"

namespace opts {
const char* const ioEncoding = "utf-8";
TextCodec* const textCodec = TextCodec::codecForName(ioEncoding, 0);
TextCodec* getTextCodec() {
    return textCodec;
}
} // namespace opts
