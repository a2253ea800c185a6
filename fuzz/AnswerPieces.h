// Feeds fuzz input through an answer buffer as a web answer arrives: the
// first byte sets the piece size, and every element cut out goes to the
// caller as soon as its piece is in.
#pragma once

#include "content/ResponseBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

template <typename OnElement>
void feedAnswerInPieces(const uint8_t* data, size_t size, korvel::ResponseBuffer& buffer, OnElement onElement) {
    if (size == 0) {
        return;
    }
    const size_t piece = 1 + data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    korvel::XmlElementText element;
    for (size_t at = 0; at < size - 1; at += piece) {
        buffer.append(text + at, std::min(piece, size - 1 - at));
        while (buffer.takeNext(element)) {
            onElement(element);
        }
    }
}
