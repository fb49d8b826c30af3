#pragma once

class TextCodec;

namespace opts {
extern const char* const ioEncoding;
// The process-wide UTF-8 codec for every conversion between the child's bytes and window text.
extern TextCodec* const textCodec;
TextCodec* getTextCodec();
} // namespace opts
