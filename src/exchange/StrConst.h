/*
 * Holds the fixed Russian texts of the data exchange as UTF-8 literals in one namespace, and Text
 * turns any of them into a QString. Some texts carry a %1 placeholder that the caller fills with
 * QString::arg. Others are fragments, such as prefixes ending in a space or suffixes starting with
 * one, that are joined to a value placed between them.
 */
#pragma once
// The texts of the data exchange, as the exchange window and the exchange logs show them.
#include <QString>

// One of the texts below as the window and the log take it.
inline QString Text(const char* s)
{
    // The bytes are decoded as UTF-8, so the Cyrillic literals come out right only when the
    // program is compiled with UTF-8 as its execution character set.
    return QString::fromUtf8(s);
}

namespace RplText {
inline constexpr const char* Separator = "-----------------------------------------------------------------";
// Ends in a space so that the message can follow directly: ErrorPrefix + text.
inline constexpr const char* ErrorPrefix = "ОШИБКА!!! ";

inline constexpr const char* NotAvailable = "Функция недоступна";
inline constexpr const char* Interrupted = "Прервано пользователем";
inline constexpr const char* Cancelled = "Отменено пользователем.";
inline constexpr const char* NoServiceInfo = "Невозможно получить служебную информацию о репликации";
inline constexpr const char* OtherWorkstation = "Данная репликация предназначена для другой рабочей станции";
inline constexpr const char* FolderExists = "Папка уже существует";
inline constexpr const char* CannotCreateFolder = "Невозможно создать папку";
inline constexpr const char* ArchiveFailed = "Ошибка при архивации";
inline constexpr const char* ExtractFailed = "Ошибка при извлечении из архива";
inline constexpr const char* KeyGenerationFailed = "Ошибка при генерации первичного ключа";
// %1 takes the index, as in Text(ListIndexOutOfBounds).arg(i), which puts i between the
// parentheses.
inline constexpr const char* ListIndexOutOfBounds = "Индекс списка вышел за границы (%1)";

// A registry row that cannot be taken over into the register.
inline constexpr const char* NoRegistryKey =
    "У этой записи базы данных поликлиники нет ключа (_PASPOR): такого пациента принять нельзя.";
inline constexpr const char* NoRegistrySurname =
    "У этой записи базы данных поликлиники нет фамилии: такого пациента принять нельзя.";
// %1 takes the refused patient's key.
inline constexpr const char* RegistryRowRefused =
    "Пациент с ключом %1 не принят: в базе данных поликлиники нет такой записи с фамилией.";

// Titles: the window's and the first log line.
inline constexpr const char* ExportTitle = "Экспорт анкет и внутренних справочников";
inline constexpr const char* ServerImportTitle = "Импорт справочников";
inline constexpr const char* ImportLogTitle = "Импорт анкет и внутренних справочников";
inline constexpr const char* ScriptImportTitle = "Импорт SQL-скрипта";
inline constexpr const char* RegistryImportTitle = "Импорт внутренних справочников из БД \"Поликлинника\"";

// Progress lines.
inline constexpr const char* PeriodFrom = "Период: с ";
// Has a space on each side because it stands between two dates: PeriodFrom + first + PeriodTo +
// second.
inline constexpr const char* PeriodTo = " по ";
inline constexpr const char* ExportingTable = "Экспорт данных из таблицы: ";
// Starts with a space so that it can follow a count directly.
inline constexpr const char* Records = " записей";
// Ends in a space for the key identifier that follows it.
inline constexpr const char* Sealing = "Шифрование для центра, ключ ";
inline constexpr const char* Archiving = "Архивация...";
inline constexpr const char* SavingReplicationDate = "Сохранение даты последней репликации: ";
inline constexpr const char* ExportDone = "Экспорт данных завершен";
inline constexpr const char* FilesReadyIn = "Файлы, готовые к отправке, находятся в папке: ";
inline constexpr const char* Extracting = "Извлечение из архива...";
inline constexpr const char* DeletingReplication = "Удаление репликации: ";
inline constexpr const char* RunningScript = "Исполнение скрипта: ";
inline constexpr const char* ImportDone = "Импорт данных завершен";
inline constexpr const char* ScriptImportDone = "Импорт SQL-скрипта завершен";
inline constexpr const char* CheckingIndexes = "Проверка наличия необходимых индексов...";
inline constexpr const char* ImportingTable = "Импорт данных в таблицу: ";
// Starts with a space, like Records, to follow a count.
inline constexpr const char* RecordsAddedUpdated = " записей добавлено/обновлено";

// File dialogs of the imports.
inline constexpr const char* OpenCaption = "Открыть";
// Written in Qt's "Description (*.ext)" filter form, from which a file dialog takes the pattern in
// parentheses.
inline constexpr const char* ServerArchiveFilter = "Копия внешних справочников (*.s2w)";
inline constexpr const char* ScriptFilter = "SQL-скрипт (*.sql)";
} // namespace RplText
