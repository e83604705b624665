#pragma once

#include "core/async/blocking.h"
#include "core/db/sqlite_connection.h"

#include <QString>
#include <QThreadPool>

#include <memory>
#include <type_traits>

namespace fenro {

// The application's one SQLite database, encrypted with the database key.
// One worker thread owns the connection and runs the submitted work one call
// at a time, in submission order; a call that opens a transaction holds the
// connection until it returns. The file is opened by the first call, so
// creating the object touches nothing on disk.
class AppDatabase {
public:
    // "mail.db" in the application data folder (created when missing).
    static std::shared_ptr<AppDatabase> open(QString databaseKey);
    // The database at `path`.
    static std::shared_ptr<AppDatabase> openFile(QString path, QString databaseKey);

    static QString defaultPath();

    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    // Runs `work(connection)` on the database worker and returns its result.
    // A failure to open, key or migrate the file fails the call that
    // triggered the opening with SQLite's error; the next call tries again.
    template <typename Work, typename Result = std::invoke_result_t<Work, SqliteConnection&>>
    QCoro::Task<Result> run(Work work)
    {
        return runBlocking(&worker_, [this, work = std::move(work)]() mutable { return work(connection()); });
    }

    const QString& path() const { return path_; }

private:
    AppDatabase(QString path, QString databaseKey);

    // The open connection; opened here on the worker when it is not yet.
    SqliteConnection& connection();
    std::unique_ptr<SqliteConnection> openConnection() const;
    std::unique_ptr<SqliteConnection> openConnectionWith(const QString& key) const;

    QString path_;
    QString databaseKey_;
    QThreadPool worker_;
    std::unique_ptr<SqliteConnection> connection_;
};

}  // namespace fenro
