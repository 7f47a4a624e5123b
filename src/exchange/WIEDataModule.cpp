#include "exchange/WIEDataModule.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_AppInfo.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include "exchange/Unit_ExportKey.h"
#include <atomic>

namespace {
std::atomic<int> g_moduleCount{0};
} // namespace

TWIEDM::TWIEDM(TAppInfo& info, bool openRegistry)
    : m_info(info),
      m_connectionName(QString("velta_wiedm_%1").arg(++g_moduleCount))
{
    if (openRegistry)
        OpenPolyclinicDatabase();
}

TRegistryTables& TWIEDM::Registry()
{
    if (!m_registry)
        OpenPolyclinicDatabase();
    return *m_registry;
}

TWIEDM::~TWIEDM()
{
    Disconnect();
    ClosePolyclinicDatabase();
}

void TWIEDM::OpenPolyclinicDatabase()
{
    // Every file is checked and read here, so a damaged registry is refused before any write.
    m_registry = std::make_unique<TRegistryTables>(m_info.PolyDBPath());
}

void TWIEDM::ClosePolyclinicDatabase()
{
    m_registry.reset();
}

QSqlDatabase& TWIEDM::MainDb()
{
    if (m_db.isOpen() && m_dbThread != QThread::currentThread())
        throw EDatabaseError("Соединение модуля обмена принадлежит другому потоку");
    if (!m_db.isOpen()) {
        m_db = TDatabase::Open(m_connectionName, m_info.MainDatabaseFile());
        m_dbThread = QThread::currentThread();
        TSchema::AddMissingTables(m_db);
        // A database made before exports were sealed gets the table of the centre's key.
        TExportKey::EnsureTable(m_db);
    }
    return m_db;
}

void TWIEDM::Disconnect()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_dbThread = nullptr;
}
