#include "file_path.h"

FilePath AbsolutePath(const FilePath& path)
{
    if (path.IsAbsolute())
        return path;
    QByteArray folder = WorkingFolder().Bytes();
    if (!folder.endsWith('/'))
        folder += '/';
    return FilePath(folder + path.Bytes());
}
