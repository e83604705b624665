#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace fenro {

// What the writing assistance made of the user's mail (a conversation's
// summary), kept in the encrypted store under what it is about, so it is
// shown again without sending the mail again. Failures are raised to the
// caller.
class AiResultStore {
public:
    virtual ~AiResultStore() = default;

    // `feature` names what was made ("conversation_summary"), `subject` what
    // it was made of; `billingSource` names the engine ("local", "managed",
    // "personal").
    virtual QCoro::Task<std::optional<QString>> aiResultFor(QString feature, QString subject) = 0;
    virtual QCoro::Task<> saveAiResult(QString feature, QString subject, QString text, QString billingSource) = 0;
};

}  // namespace fenro
