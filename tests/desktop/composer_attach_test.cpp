/*
 * Takes two attachments through the composer on a real X display, one typed into the file dialog
 * and one dropped with synthesised drag events, and follows the message to a test SMTP server. The
 * helpers poll, because the dialog, the chips and the delivery appear while the event loop runs.
 * The last checks parse what the server received, so names and content are proved beyond what the
 * window shows.
 */
#include "dialog_file_picker.h"
#include "mime/mime_message_parser.h"
#include "support/smtp_sink.h"
#include "ui/composer_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::click;
using test::findItem;
using test::typeInto;
using test::waitFor;

// The composer with the desktop's real file dialog, on the test X display.
class ComposerDesktopTest : public test::ComposerFixture {
protected:
    void SetUp() override
    {
        // Tested ahead of the base SetUp(), so a skipped run sets up nothing of the composer
        // fixture.
        if (qEnvironmentVariableIsEmpty("FENRO_TEST_DISPLAY"))
            GTEST_SKIP() << "needs the X display of scripts/test";
        ComposerFixture::SetUp();
        // The dialog picker is put in place after the base SetUp() and before the test body calls
        // startApplication().
        filePicker = std::make_shared<DialogFilePicker>();
    }

    // A file of `bytes` in the test's own folder.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes as it leaves scope, so the bytes are flushed to disk before the caller
        // uses the path.
        return path;
    }

    // The chip of the attachment at `index` once it shows, with its name and size.
    std::optional<std::pair<QString, QString>> chip(int index)
    {
        const QString suffix = QLatin1Char(':') + QString::number(index);
        QQuickItem* name = nullptr;
        // The lambda looks the item up anew on each try, since the chip may not exist yet; a
        // timeout yields nullopt.
        if (!waitFor([&] {
                name = findItem(window, QStringLiteral("attachmentChipName") + suffix);
                return name && name->isVisible();
            }))
            return std::nullopt;
        // Looked up once, without waiting; a missing size gives an empty text, so the comparison
        // in the test fails instead of a null pointer being read.
        QQuickItem* size = findItem(window, QStringLiteral("attachmentChipSize") + suffix);
        return std::make_pair(name->property("text").toString(), size ? size->property("text").toString() : QString());
    }

    // The folder is deleted with the fixture, so the files stay readable until the test body has
    // ended.
    QTemporaryDir files;
};

QFileDialog* shownFileDialog()
{
    // The dialog is a widget in a window of its own, outside the Qt Quick window's items, so it is
    // sought among the application's top-level widgets. The visibility check passes over a dialog
    // that is closed but not yet deleted.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Drops `paths` onto the window at `item`, as a file manager's drag does.
void dropFiles(QQuickWindow* window, QQuickItem* item, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // The item's centre in scene coordinates, which are also the window's coordinates that the
    // events need.
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    // The order enter, move, drop follows a real drag: Qt Quick hands the drop to a target that
    // accepted the drag before. sendEvent() returns after delivery, so the events and their data
    // can live on the stack.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

// A file chosen in the real file dialog (its path typed, then Return) and a
// file dropped onto the composer each show a chip with name and size, and
// both reach the SMTP server attached.
TEST_F(ComposerDesktopTest, AttachesThroughTheFileDialogAndByDroppingAndSendsBoth)
{
    startApplication();
    openComposer();
    // The process id sets this run's message apart from others the server may hold.
    const QString subject = QStringLiteral("Attached ") + QString::number(QCoreApplication::applicationPid());
    // The explicit length gives 8 header bytes, and 1500 more make 1508. The first byte, 0x89, is
    // not ASCII, so the content has to survive as binary.
    const QByteArray chosenBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(1500, 'c');
    const QString chosen = writeFile(QStringLiteral("Chosen picture.png"), chosenBytes);
    const QString dropped = writeFile(QStringLiteral("dropped-notes.txt"), QByteArray("Dropped notes\n"));
    typeInto(window, QStringLiteral("composerTo"), QStringLiteral("ann@example.test"));
    typeInto(window, QStringLiteral("composerSubject"), subject);

    click(window, findItem(window, QStringLiteral("composerAttach")));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        dialog = shownFileDialog();
        return dialog != nullptr;
    }, 10s)) << "no file dialog opened";
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog)) << "the window manager did not activate the dialog";
    // This is the object name inside Qt's own widget dialog; a platform's native dialog would have
    // no such child.
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(fileName, nullptr);
    QTest::keyClicks(fileName, chosen);
    QTest::keyClick(fileName, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return shownFileDialog() == nullptr; })) << "the dialog did not take the typed path";

    // Waiting for this chip before the drop settles the order: the chosen file has index 0, the
    // dropped one index 1.
    const auto chosenChip = chip(0);
    ASSERT_TRUE(chosenChip) << "no chip for the chosen file";
    EXPECT_EQ(chosenChip->first, QStringLiteral("Chosen picture.png"));
    // 1508 bytes are about 1.47 units of 1024, so with no decimals the number shown is 1; QLocale
    // supplies the unit and digits of the current locale.
    EXPECT_EQ(chosenChip->second, QLocale().formattedDataSize(chosenBytes.size(), 0, QLocale::DataSizeTraditionalFormat));

    dropFiles(window, findItem(window, QStringLiteral("composerBody")), {dropped});
    const auto droppedChip = chip(1);
    ASSERT_TRUE(droppedChip) << "no chip for the dropped file";
    EXPECT_EQ(droppedChip->first, QStringLiteral("dropped-notes.txt"));

    click(window, findItem(window, QStringLiteral("composerSend")));
    ASSERT_TRUE(waitFor([this] { return application->composer().sheet() == nullptr; })) << "the send was not taken";
    // The outbox waits ten seconds before it sends; a loaded machine adds to that.
    const auto delivered = [&] { return test::sinkMessagesWith(*peers, subject.toUtf8()); };
    ASSERT_TRUE(waitFor([&] { return !delivered().empty(); }, 60s)) << "the SMTP server got no message";
    const MailMessage received = parseMimeMessage(delivered().front().raw);
    std::vector<QString> names;
    for (const MailAttachment& attachment : received.attachments)
        names.push_back(attachment.filename);
    // Comparing whole vectors also checks the order and that nothing else was attached.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Chosen picture.png"), QStringLiteral("dropped-notes.txt")}));
    // The first 60 base64 characters stand for 45 bytes and fit within one 76-character MIME line,
    // so no line break can split the text searched for.
    EXPECT_TRUE(delivered().front().raw.contains(chosenBytes.toBase64().left(60)));
}

}  // namespace
}  // namespace fenro
