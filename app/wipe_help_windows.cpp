#include "info_texts_system.h"

// «Помощь» on deleting, with what overwriting cannot reach on Windows: flash
// storage, NTFS files kept compressed, encrypted or sparse, volume shadow
// copies, OneDrive.
std::span<const char* const> WindowsWipeHelpLines()
{
    static const char* const lines[] = {
        "     Чтобы безвозвратно удалить файл, нажмите «Удалить», выберите",
        "файл и нажмите «Открыть». В окне удаления нажмите «Yes», если файл",
        "действительно нужно удалить. После этого файл исчезнет навсегда,",
        "и никакая программа не сможет его восстановить. Одна оговорка: на",
        "твердотельных дисках (SSD), в сжатых, зашифрованных и разреженных файлах",
        "NTFS, в теневых копиях тома (точки восстановления, история файлов) и в",
        "журнале версий OneDrive могут остаться старые копии файла, до которых",
        "перезапись не достает.",
    };
    return lines;
}
