#include "features/mail/domain/attachment_file_name.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace fenro {
namespace {

TEST(SafeAttachmentName, KeepsNamesInsideTheirFolder)
{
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
        {QString("a") + QChar(0) + "b.txt", "a_b.txt"},
        {".hidden", ".hidden"},
        {"Résumé 2026.docx", "Résumé 2026.docx"},
    };
    for (const auto& [filename, expected] : cases)
        EXPECT_EQ(safeAttachmentName(filename), expected) << filename.toStdString();
}

TEST(AccountAttachmentFolder, IsAStableHexNamedChildOfTheRoot)
{
    const QString folder = accountAttachmentFolder("/data/attachments", "me@x.test");
    EXPECT_EQ(folder, accountAttachmentFolder("/data/attachments", "me@x.test"));
    EXPECT_NE(folder, accountAttachmentFolder("/data/attachments", "other@x.test"));
    EXPECT_EQ(QDir::cleanPath(folder + "/.."), "/data/attachments");
    EXPECT_TRUE(QDir(folder).dirName().contains(QRegularExpression("^[0-9a-f]{64}$")));
}

}  // namespace
}  // namespace fenro
