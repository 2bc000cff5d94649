/*
 * Joins paths as bytes and normalises nothing: "/a" or "/a/" with "../b" gives "/a/../b" either
 * way.
 */
#include "file_path.h"

FilePath PathFrom(const FilePath& folder, const FilePath& path)
{
    if (path.IsAbsolute())
        return path;
    QByteArray bytes = folder.Bytes();
    if (!bytes.endsWith('/'))
        bytes += '/';
    return FilePath(bytes + path.Bytes());
}

FilePath AbsolutePath(const FilePath& path)
{
    return path.IsAbsolute() ? path : PathFrom(WorkingFolder(), path);
}
