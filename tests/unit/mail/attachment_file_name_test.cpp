/*
 * Checks how a file name taken from a message becomes one that can be used on disk, and where an
 * account's attachments are kept. Tables pair raw names with the exact result of
 * safeAttachmentName, or with properties of it where names are too long. The shortened names are
 * then passed to numberedFileName, since adding a number must respect the same byte limit.
 */
#include "mail/attachments/attachment_file_name.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(SafeAttachmentName, KeepsNamesInsideTheirFolder)
{
    // Separators and reserved characters become "_", and so does each "..": "../../x.txt" gives
    // "_", "_", "_", "_" and then "x.txt". In "..." the first two dots become "_" and the third
    // stays. A NUL is dropped, not replaced, and a name with nothing left becomes "_".
    const std::vector<std::pair<QString, QString>> cases{
        {"report.pdf", "report.pdf"},
        {"../../x.txt", "____x.txt"},
        {"..\\..\\x.txt", "____x.txt"},
        {"/etc/passwd", "_etc_passwd"},
        {"a:b*c?d\"e<f>g|h.txt", "a_b_c_d_e_f_g_h.txt"},
        {"...", "_."},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {QString("a") + QChar(0) + "b.txt", "ab.txt"},
        {".hidden", ".hidden"},
        {"Résumé 2026.docx", "Résumé 2026.docx"},
    };
    for (const auto& [filename, expected] : cases)
        EXPECT_EQ(safeAttachmentName(filename), expected) << filename.toStdString();
}

// Puts one UTF-16 unit between two UTF-8 pieces, so that invisible characters show in the tables
// as escapes.
QString withCharacter(const char* before, char16_t character, const char* after)
{
    return QString::fromUtf8(before) + QChar(character) + QString::fromUtf8(after);
}

// Names that make a file read as something else: each must come out as what
// the file really is.
TEST(SafeAttachmentName, RemovesCharactersThatDisguiseAName)
{
    // These characters are removed without a "_" in their place. With the override kept, "fdp.jar"
    // would be displayed reversed and the first name would seem to end in ".pdf". Of an escape
    // sequence only the control character goes, so "[2J" stays. Spaces at both ends are trimmed,
    // the no-break space included.
    const std::vector<std::pair<QString, QString>> cases{
        {withCharacter("invoice", u'\u202E', "fdp.jar"), "invoicefdp.jar"},  // right-to-left override
        {withCharacter("photo", u'\u202D', "gpj.exe"), "photogpj.exe"},      // left-to-right override
        {withCharacter("a", u'\u2067', "txt.sh"), "atxt.sh"},                // right-to-left isolate
        {withCharacter("a", u'\u200F', ".pdf"), "a.pdf"},                    // right-to-left mark
        {withCharacter("a", u'\u200B', ".pdf"), "a.pdf"},                    // zero-width space
        {withCharacter("a", u'\uFEFF', ".pdf"), "a.pdf"},                    // byte order mark
        {withCharacter("a", u'\u2028', ".pdf"), "a.pdf"},                    // line separator
        {"report\r\n.pdf\x1b[2J", "report.pdf[2J"},                          // controls
        {"a\tb\x7f.txt", "ab.txt"},
        {withCharacter("  invoice.pdf ", u'\u00A0', " "), "invoice.pdf"},
        {withCharacter("", u'\u202E', ""), "_"},
    };
    for (const auto& [filename, expected] : cases)
        EXPECT_EQ(safeAttachmentName(filename), expected) << filename.toStdString();
}

TEST(SafeAttachmentName, ShortensLongNamesKeepingTheExtension)
{
    const struct {
        QString name;
        QString extension;
    } cases[] = {
        {QString(300, 'a') + ".pdf", ".pdf"},
        {QString(300, QChar(0x00E9)) + ".docx", ".docx"},                      // two bytes each
        {QString(200, QChar(0x6587)) + ".txt", ".txt"},                        // three bytes each
        {QString::fromUtf8("\xF0\x9F\x93\x8E").repeated(100) + ".zip", ".zip"},  // four bytes, surrogate pairs
        {QString(300, 'a'), ""},
        {QString(100, 'a') + "." + QString(200, 'b'), ""},                     // a dot far from the end
    };
    for (const auto& c : cases) {
        const QString safe = safeAttachmentName(c.name);
        EXPECT_LE(safe.toUtf8().size(), maxFileNameBytes);
        // A UTF-8 character takes at most four bytes, so a cut between whole characters leaves no
        // more than three bytes unused.
        EXPECT_GE(safe.toUtf8().size(), maxFileNameBytes - 3) << "cut more than one character";
        EXPECT_TRUE(safe.endsWith(c.extension)) << safe.toStdString();
        // What precedes the extension must be an unchanged beginning of the original name.
        EXPECT_TRUE(c.name.startsWith(safe.left(safe.size() - c.extension.size())));
        EXPECT_FALSE(safe.toUtf8().contains("\xEF\xBF\xBD")) << "a character was split";

        // The name is already within three bytes of the limit and " (2)" adds four, so the stem
        // has to be shortened again while number and extension stay whole.
        const QString second = numberedFileName(safe, 2);
        EXPECT_LE(second.toUtf8().size(), maxFileNameBytes);
        EXPECT_TRUE(second.endsWith(" (2)" + c.extension)) << second.toStdString();
    }
}

TEST(NumberedFileName, GoesBeforeTheExtension)
{
    EXPECT_EQ(numberedFileName("report.pdf", 2), "report (2).pdf");
    // Only the last dot starts the extension; a leading dot, as in ".hidden", starts none.
    EXPECT_EQ(numberedFileName("archive.tar.gz", 3), "archive.tar (3).gz");
    EXPECT_EQ(numberedFileName("README", 2), "README (2)");
    EXPECT_EQ(numberedFileName(".hidden", 2), ".hidden (2)");
}

TEST(AccountAttachmentFolder, IsAStableHexNamedChildOfTheRoot)
{
    const QString folder = accountAttachmentFolder("/data/attachments", "me@x.test");
    EXPECT_EQ(folder, accountAttachmentFolder("/data/attachments", "me@x.test"));
    EXPECT_NE(folder, accountAttachmentFolder("/data/attachments", "other@x.test"));
    // cleanPath resolves ".." in the text alone, so the folder needn't exist for this check.
    EXPECT_EQ(QDir::cleanPath(folder + "/.."), "/data/attachments");
    EXPECT_TRUE(QDir(folder).dirName().contains(QRegularExpression("^[0-9a-f]{64}$")));
}

}  // namespace
}  // namespace fenro
