#include "info_texts_system.h"

// «Помощь» on deleting, with what overwriting cannot reach on Linux: flash
// storage, file systems that copy on write, snapshots.
std::span<const char* const> LinuxWipeHelpLines()
{
    static const char* const lines[] = {
        "     Чтобы безвозвратно удалить файл, нажмите «Удалить», выберите",
        "файл и нажмите «Открыть». В окне удаления нажмите «Yes», если файл",
        "действительно нужно удалить. После этого файл исчезнет навсегда,",
        "и никакая программа не сможет его восстановить. Одна оговорка: на",
        "твердотельных дисках (SSD), в файловых системах с копированием при",
        "записи (Btrfs, ZFS) и в снимках системы могут остаться старые копии",
        "файла, до которых перезапись не достает.",
    };
    return lines;
}
