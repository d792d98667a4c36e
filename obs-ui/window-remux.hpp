#pragma once
// Rewrapping recordings into another container without re-encoding, one file
// after another on a worker thread. Queue mode is the window of the main
// window's remux action: a table the user fills by typing, browsing or
// dropping. Auto mode remuxes one finished recording and closes itself.

#include <libwidgetkit/VTODialogView.h>

#include <QAbstractTableModel>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QThread>

#include <atomic>
#include <mutex>
#include <string>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpacerItem;
class QTableView;
class QWidget;

enum class RemuxEntryState { Empty, Ready, Pending, InProgress, Complete, InvalidPath, Error };
Q_DECLARE_METATYPE(RemuxEntryState)

struct RemuxQueueEntry {
	RemuxEntryState state = RemuxEntryState::Empty;
	QString sourcePath;
	QString targetPath;
};

class RemuxQueueModel : public QAbstractTableModel {
	Q_OBJECT

public:
	static constexpr int StateRole = Qt::UserRole;
	static constexpr int NewPathListRole = Qt::UserRole + 1;
	enum Column { StateColumn = 0, SourceColumn = 1, TargetColumn = 2 };

	explicit RemuxQueueModel(QObject *parent = nullptr);

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	int columnCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
	bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
	QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;

	void validateRow(int row);
	// base + extension, or the first "base (n)" + extension that no other
	// entry names and no file takes.
	QString freeTarget(int row, const QString &base, const QString &extension) const;
	// Targets of Ready entries that are already there.
	QStringList existingTargets() const;
	// The targets more than one ready entry names, each once.
	QStringList sharedTargets() const;
	// Ready entries whose target names their own source file.
	QStringList sameFileEntries() const;
	bool hasFailedEntries() const;
	bool hasCompletedEntries() const;
	void startBatch();
	void endBatch();
	// The first Pending entry becomes InProgress; false when there is none.
	bool takeNextPending(QString &source, QString &target);
	void finishRunning(bool success);
	void removeCompleted();
	void removeAll();

	const QList<RemuxQueueEntry> &entries() const { return queue; }
	bool isProcessing() const { return isProcessing_; }
	bool autoRemux = false;

signals:
	// A typed or browsed target that is its own source: refused, the old
	// target stays.
	void targetRefused(const QString &source, const QString &target);

private:
	bool isInsertionRow(int row) const { return !isProcessing_ && row == queue.size(); }
	void insertEntries(int row, const QStringList &paths);
	void removeEntry(int row);

	QList<RemuxQueueEntry> queue;
	bool isProcessing_ = false;
};

class RemuxWorker : public QObject {
	Q_OBJECT

public:
	// Below this change in percent no progress is sent.
	static constexpr float progressStep = 0.1f;

	// Clamps and throttles a job's progress; emits updateProgress when sent.
	void reportProgress(float percent);
	void resetProgress() { lastProgress = 0.0f; }

	bool isWorking() const { return working; }
	// Held by the UI thread while it asks whether to stop: the job's progress
	// callback, and with it the job, waits meanwhile.
	std::recursive_mutex updateMutex;
	// Set by the dialog as it hands a job over (so a stop asked before the
	// job begins is not lost), cleared by the worker when the job ends, and
	// under updateMutex by a confirmed stop, which makes the job abort.
	std::atomic<bool> working{false};

signals:
	void updateProgress(float percent);
	void remuxFinished(bool success);

public slots:
	void remux(const QString &source, const QString &target);

private:
	float lastProgress = 0.0f;
};

class RemuxEntryPathItemDelegate : public QStyledItemDelegate {
	Q_OBJECT

public:
	RemuxEntryPathItemDelegate(bool isOutput, const QString &defaultPath, QObject *parent = nullptr);

	QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
			      const QModelIndex &index) const override;
	void setEditorData(QWidget *editor, const QModelIndex &index) const override;
	void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

	static constexpr const char *pathListProperty = "pathList";

public slots:
	void updateText();

private:
	void browsePaths(QWidget *editor);
	void clearPaths(QWidget *editor);

	const bool isOutput;
	const QString defaultPath;
};

// The form's widgets, by the object names style sheets and tests use.
struct RemuxForm {
	QLabel *label = nullptr;
	QWidget *titleWidget = nullptr;
	QLabel *veltoLabel = nullptr;
	QLabel *remuxLabel = nullptr;
	QLabel *lineLabel = nullptr;
	QTableView *tableView = nullptr;
	QSpacerItem *tableSpacer = nullptr;
	QLabel *progressLabel = nullptr;
	QProgressBar *progressBar = nullptr;
	QSlider *progressSlider = nullptr;
	QSpacerItem *bottomSpacer = nullptr;
	QLabel *bottomLabel = nullptr;
	QDialogButtonBox *buttonBox = nullptr;

	void setupUi(QWidget *content);
};

class OBSRemux : public VTODialogView {
	Q_OBJECT

public:
	OBSRemux(const char *recordingFolder, QWidget *parent = nullptr, bool autoRemux = false);
	~OBSRemux() override;

	// Auto mode only: remuxes source into target.
	void runAutoRemux(const QString &source, const QString &target);

	bool isWorking() const { return worker && worker->isWorking(); }
	// Both names lead to one file (the same path however spelt, or a link).
	static bool SameFile(const QString &a, const QString &b);
	QString autoOutputPath() const { return autoOutput; }
	const std::string &recordingFolder() const { return folder; }

	RemuxQueueModel *model() const { return queueModel; }
	RemuxWorker *remuxWorker() const { return worker; }
	const RemuxForm &form() const { return ui; }
	QPushButton *button(const char *objectName) const;

signals:
	void remux(const QString &source, const QString &target);
	// After the auto job: whether the target was written completely.
	void autoRemuxDone(bool success, const QString &target);

public slots:
	void rowCountChanged(const QModelIndex &parent, int first, int last);
	void updateProgress(float percent);
	void remuxFinished(bool success);
	void beginRemux();
	bool stopRemux();
	void clearFinished();
	void clearAll();

protected:
	void closeEvent(QCloseEvent *event) override;
	void reject() override;
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dropEvent(QDropEvent *event) override;

private:
	void startNextEntry();
	void updateButtons();

	QPointer<RemuxQueueModel> queueModel;
	QThread remuxer;
	QPointer<RemuxWorker> worker;
	RemuxForm ui;
	std::string folder;
	bool autoRemux;
	QString autoOutput;
};
