#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QStringList>

#include <memory>

namespace fenro::test {

// Puts a list model under QAbstractItemModelTester for as long as it lives
// and keeps what the tester reports, for a test to expect none of it.
class CheckedModel {
public:
    explicit CheckedModel(QAbstractItemModel* model)
    {
        reports().clear();
        previous_ = qInstallMessageHandler(&CheckedModel::record);
        tester_ = std::make_unique<QAbstractItemModelTester>(model,
                                                             QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    ~CheckedModel()
    {
        tester_.reset();
        qInstallMessageHandler(previous_);
    }

    CheckedModel(const CheckedModel&) = delete;
    CheckedModel& operator=(const CheckedModel&) = delete;

    // What the tester found wrong so far, one line each.
    static QStringList& reports()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg && QLatin1String(context.category) == QLatin1String("qt.modeltest"))
            reports() << text;
    }

    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

}  // namespace fenro::test
