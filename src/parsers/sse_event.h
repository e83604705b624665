/*
 * Plain value types for what the stream can report, joined in one variant so that a consumer
 * handles them by type.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

namespace fenro {

// The events of the platform's AI stream.
struct SseStarted {
    bool operator==(const SseStarted&) const = default;
};

struct SseDelta {
    QString text{};
    bool operator==(const SseDelta&) const = default;
};

struct SseUsage {
    // Zero when the usage event names no amount.
    qint64 creditsUsed = 0;
    bool operator==(const SseUsage&) const = default;
};

struct SseCompleted {
    bool operator==(const SseCompleted&) const = default;
};

struct SseError {
    // Holds a general fallback sentence when the event brings no message.
    QString message{};
    bool operator==(const SseError&) const = default;
};

using SseEvent = std::variant<SseStarted, SseDelta, SseUsage, SseCompleted, SseError>;

}  // namespace fenro
