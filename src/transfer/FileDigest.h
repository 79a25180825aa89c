#pragma once

#include <QString>
#include <functional>

class QObject;

// The lower-case hexadecimal MD5 digest of a file's contents, read in
// chunks; empty when the file cannot be read. Blocks: call it off the GUI
// thread, or use Md5OfFileLater.
QString Md5OfFile(const QString& path);

// Computes the digest on a pool thread and hands it to done on context's
// thread; done is not called when context is gone by then. A large file
// never stalls the GUI this way.
void Md5OfFileLater(const QString& path, QObject* context,
                    std::function<void(const QString& md5)> done);
