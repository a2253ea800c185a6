// What a caller of the community client hears: plain functions with a
// context pointer, called on the HTTP client's worker thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

// Request kinds of the channels.
enum CommunityRequestKind : int {
    kCommunityPublish = 1,
    kCommunityPublishTemporary = 2,
    kCommunityPublishMedia = 3,
    kCommunityVote = 4,
    kCommunityList = 5,
    kCommunityGet = 6,
    kCommunityAccount = 8,
};

// Error codes of a channel; the HTTP client's own (negative) codes reach the
// error callbacks unchanged.
enum CommunityError : int {
    kCommunityNoError = 0,
    kCommunityBusy = 1,
    kCommunityNoBody = 2,
    kCommunityNotPossible = 3,
    kCommunityCannotStart = 4,
    kCommunityAnswerNotStored = 6,
    kCommunityPublishRejected = 9,
};

struct CommunityCallbacks {
    // The answer in memory (null when it went to the answer file) and the
    // number of bytes received.
    using AnswerHandler = void (*)(void* context, const char* text, size_t received);
    using Completion = void (*)(void* context, int32_t localId);
    using Error = void (*)(void* context, int code);
    // percent 0-100, 101 when finished; kind is always 1.
    using Progress = void (*)(void* context, int kind, int percent);

    void* context = nullptr;
    AnswerHandler answer = nullptr;
    Completion completion = nullptr;
    Error error = nullptr;
    Progress progress = nullptr;
};

}  // namespace korvel
