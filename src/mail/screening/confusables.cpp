/*
 * Compares text by how it looks, using two ICU spoof checkers: one reduces text to its skeleton,
 * the other judges the scripts within each word. Both are opened on first use and kept. When ICU
 * fails, the skeleton falls back to the folded text and the script test answers false, so callers
 * get no error.
 */
#include "mail/screening/confusables.h"

#include <QRegularExpression>

#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <memory>

namespace fenro {
namespace {

struct CheckerClose {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};
using Checker = std::unique_ptr<USpoofChecker, CheckerClose>;

// A checker of ICU's built-in confusable data; none when ICU cannot open it.
Checker openChecker(int32_t checks)
{
    UErrorCode status = U_ZERO_ERROR;
    Checker checker(uspoof_open(&status));
    if (U_FAILURE(status))
        return nullptr;
    uspoof_setChecks(checker.get(), checks, &status);
    if (checks & USPOOF_RESTRICTION_LEVEL) {
        // Judged by script alone: a rare letter is no sign of a disguise.
        USet* everyCharacter = uset_open(0, 0x10FFFF);
        // ICU clones the set, so it can be closed straight away.
        uspoof_setAllowedChars(checker.get(), everyCharacter, &status);
        uset_close(everyCharacter);
        uspoof_setRestrictionLevel(checker.get(), USPOOF_HIGHLY_RESTRICTIVE);
    }
    return U_FAILURE(status) ? nullptr : std::move(checker);
}

const USpoofChecker* skeletonChecker()
{
    // Opened once; a failed open stays null, and later calls take the fallback too.
    static const Checker checker = openChecker(USPOOF_CONFUSABLE);
    return checker.get();
}

const USpoofChecker* scriptChecker()
{
    static const Checker checker = openChecker(USPOOF_RESTRICTION_LEVEL);
    return checker.get();
}

const UChar* utf16(const QString& text)
{
    // The pointer is good only while the string lives unchanged, so callers pass named strings.
    return reinterpret_cast<const UChar*>(text.utf16());
}

}  // namespace

QString lookAlikeSkeleton(const QString& given)
{
    const QString text = given.normalized(QString::NormalizationForm_KC);
    const USpoofChecker* checker = skeletonChecker();
    if (!checker || text.isEmpty())
        return text;
    UErrorCode status = U_ZERO_ERROR;
    // With no buffer this call just measures, and ICU reports the overflow as its normal outcome.
    const int32_t length = uspoof_getSkeleton(checker, 0, utf16(text), static_cast<int32_t>(text.size()), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return text;
    QString skeleton(length, Qt::Uninitialized);
    // ICU functions return at once when handed a failed status, so the overflow must be cleared
    // before the real call.
    status = U_ZERO_ERROR;
    uspoof_getSkeleton(checker, 0, utf16(text), static_cast<int32_t>(text.size()),
                       reinterpret_cast<UChar*>(skeleton.data()), length, &status);
    return U_FAILURE(status) ? text : skeleton;
}

bool hasWordOfMixedScripts(const QString& text)
{
    const USpoofChecker* checker = scriptChecker();
    if (!checker)
        return false;
    // Words are judged one by one: a name with one Latin word and one Cyrillic word passes, a
    // single word with both does not.
    static const QRegularExpression words(QStringLiteral(R"([\p{L}\p{M}\p{N}]+)"));
    for (auto it = words.globalMatch(text); it.hasNext();) {
        const QString word = it.next().captured(0);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t failed = uspoof_check(checker, utf16(word), static_cast<int32_t>(word.size()), nullptr, &status);
        // The result is a set of bits for failed checks, and only the script restriction counts
        // here.
        if (U_SUCCESS(status) && (failed & USPOOF_RESTRICTION_LEVEL))
            return true;
    }
    return false;
}

}  // namespace fenro
