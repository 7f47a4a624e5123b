/*
 * Connects the registry-import operation to the exchange framework. The constructor routes
 * TRegistryImport's log, progress and stop checks into this thread's Log, gauge and
 * CheckTerminated. Run builds a TRegistryImport over the data module's main database and registry.
 * Execute is the worker-thread path through Body, while ImportAll is the calling-thread path and
 * disconnects the data module itself. ImportOnePatient uses ImportAll for a single key and
 * requires that exactly one patient was taken over.
 */
#include "exchange/RplRegistry.h"
#include "base/Unit_AppInfo.h"
#include "exchange/StrConst.h"
#include "exchange/Unit_ExchangeErrors.h"
#include "exchange/WIEDataModule.h"

// Delegates with an empty parameter list.
TImExternalToWorkstation::TImExternalToWorkstation(TAppInfo& info) : TImExternalToWorkstation(info, QStringList()) {}

TImExternalToWorkstation::TImExternalToWorkstation(TAppInfo& info, const QStringList& params)
    : TWstRplThread(info),
      m_params(TRegistryImportParams::FromList(params))
{
    m_host.OnLog = [this](const QString& m) { Log(m); };
    // The import reports a position and a maximum; UpdateProgress turns them into a percentage and
    // hands only a changed figure to the window.
    m_host.OnProgress = [this](int position, int maximum) {
        m_position = position;
        m_maximum = maximum;
        UpdateProgress();
    };
    m_host.OnCheckTerminated = [this] { CheckTerminated(); };
}

TImExternalToWorkstation::~TImExternalToWorkstation() = default;

void TImExternalToWorkstation::InitWindow()
{
    Window().SetTitle(QString::fromUtf8(RplText::RegistryImportTitle));
    Window().ClearLog();
}

void TImExternalToWorkstation::Run(bool wholeExecute)
{
    m_count = 0;
    WithExchangeErrors("Импорт пациентов из базы данных поликлиники прерван",
                       QString("база данных \"%1\"").arg(Info().MainDatabaseFile()), [&] {
                           TRegistryImport import(DataModule().MainDb(), DataModule().Registry(),
                                                  TRegistryLogin::Of(Info()), m_host, m_params);
                           // The count is taken on failure too, so Count() reports the patients
                           // handled before the error.
                           try {
                               if (wholeExecute)
                                   import.Execute();
                               else
                                   import.ImportAll();
                           } catch (...) {
                               m_count = import.Count();
                               throw;
                           }
                           m_count = import.Count();
                       });
}

void TImExternalToWorkstation::Execute()
{
    Run(true);
    // Reached only when Run returned without throwing; after an error m_result stays ResultCancel.
    m_result = TRplWindow::ResultOK;
}

// ImportAll bypasses run() and Body, so AfterExecute's disconnect never happens; it disconnects
// here on both the failing and the succeeding path.
void TImExternalToWorkstation::ImportAll()
{
    try {
        Run(false);
    } catch (...) {
        DataModule().Disconnect();
        throw;
    }
    DataModule().Disconnect();
}

void ImportOnePatient(TAppInfo& info, const QString& paspor)
{
    // An empty key means the whole registry to the operation; here it means a registry row
    // without a key, which cannot be taken over.
    if (paspor.trimmed().isEmpty())
        throw ERplException(QString::fromUtf8(RplText::NoRegistryKey));
    // Created suspended: Construct runs InitWindow and Prepare, which creates the data module, but
    // no thread starts; "1" asks for an update of a patient already present.
    auto op = TRplThread::Create<TImExternalToWorkstation>(true, info, QStringList{paspor, "1"});
    op->ImportAll();
    // The registry row may be one the import refuses (no surname): then nothing was taken over.
    if (op->Count() != 1)
        throw ERplException(QString::fromUtf8(RplText::RegistryRowRefused).arg(paspor));
}
