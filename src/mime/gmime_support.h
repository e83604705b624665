#pragma once

// GLib names a struct member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <QByteArray>

#include <memory>

namespace fenro {

// Initialises GMime once per process; safe from any thread.
void ensureGMime();

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// Owns one reference of a GObject (GMime's objects, streams, parsers).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
// A string GMime handed over to the caller.
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GDateTimeDeleter {
    void operator()(GDateTime* date) const { g_date_time_unref(date); }
};
// A date GMime handed over to the caller.
using GDateTimePtr = std::unique_ptr<GDateTime, GDateTimeDeleter>;

// The content of a leaf part with its transfer encoding (base64,
// quoted-printable) undone.
QByteArray decodedContent(GMimeObject* part);

}  // namespace fenro
