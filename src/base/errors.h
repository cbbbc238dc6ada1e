#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace base {

// The failure kinds the program reports. Each carries its message and its kind name, since
// some messages shown to the user embed the kind ("ValueError: ...").
// Deliberately not derived from std::runtime_error: code catches exactly the kind it names.
class Error : public std::exception {
public:
    Error(QString kind, QString message);
    const QString &kind() const noexcept { return kind_; }
    const QString &message() const noexcept { return message_; }
    const char *what() const noexcept override { return what_.constData(); }

private:
    QString kind_;
    QString message_;
    QByteArray what_;
};

#define VELMORA_ERROR_KIND(Name, Parent)                                                  \
    class Name : public Parent {                                                          \
    public:                                                                               \
        explicit Name(const QString &message) : Parent(QStringLiteral(#Name), message) {} \
                                                                                          \
    protected:                                                                            \
        Name(const QString &kind, const QString &message) : Parent(kind, message) {}      \
    };

VELMORA_ERROR_KIND(ValueError, Error)
VELMORA_ERROR_KIND(KeyError, Error)
VELMORA_ERROR_KIND(IndexError, Error)
VELMORA_ERROR_KIND(RuntimeError, Error)
VELMORA_ERROR_KIND(OSError, Error)
VELMORA_ERROR_KIND(FileNotFoundError, OSError)
VELMORA_ERROR_KIND(PermissionError, OSError)
VELMORA_ERROR_KIND(ImportError, Error)
VELMORA_ERROR_KIND(InvalidToken, Error)
VELMORA_ERROR_KIND(TypeError, Error)
// Memory ran out: what the allocator's std::bad_alloc becomes wherever input decides the size.
VELMORA_ERROR_KIND(MemoryError, Error)

#undef VELMORA_ERROR_KIND

// Throws the failure of a system call on `path` in Python's form, "[Errno 2] No such file or
// directory: 'path'": FileNotFoundError for ENOENT, PermissionError for EACCES and EPERM, else
// OSError.
[[noreturn]] void throw_os_error(int errno_value, const QString &path);

// The message of any failure: that of one of our kinds, else the text of what().
QString error_message(const std::exception &error);

}  // namespace base
