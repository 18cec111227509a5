// Whether anything in this process or another opens a file while a test watches it, from the
// kernel's notice of each open: for a test that a text naming the file never makes the program
// read it.
#pragma once

#include <QString>

class FileOpenWatch
{
public:
    // Watches `path`, which must exist. A watch that cannot be set fails the test.
    explicit FileOpenWatch(const QString& path);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    // How many times the file was opened since the watch began.
    int opens();

private:
    int m_notices = -1;
    int m_opens = 0;
};
