#pragma once
// The missing-files dialog: one row per file a source refers to but that does
// not exist, with a replacement, a clear or a folder search per row. Nothing
// reaches libobs before Apply.

#include <libwidgetkit/VTODialogView.h>

#include <obs.h>

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>

class QLabel;
class QPushButton;
class QTableView;

enum class MissingFileStatus : int { Missing = 0, Found = 1, Replaced = 2, Cleared = 3 };

struct MissingFileRow {
	MissingFileStatus status = MissingFileStatus::Missing;
	QString sourceName;
	QString oldPath;
	QString replacementPath;
};

class MissingFilesModel : public QAbstractTableModel {
	Q_OBJECT

public:
	// Carries the (old path, source name) pair of a row to insert.
	static constexpr int PathsRole = Qt::UserRole + 1;

	explicit MissingFilesModel(QObject *parent = nullptr);

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	int columnCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
	bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
	QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;

	void resolveFromFolder(QList<MissingFileRow> rows, const QString &path, bool skipPrompt);
	int resolvedCount() const;

	const QList<MissingFileRow> &rows() const { return fileRows; }
	QIcon warningIcon() const { return warning; }
	void setWarningIcon(const QIcon &icon) { warning = icon; }

	bool searchSiblings = true;

private:
	QIcon warning;
	QList<MissingFileRow> fileRows;
};

class MissingFilesPathItemDelegate : public QStyledItemDelegate {
	Q_OBJECT

public:
	MissingFilesPathItemDelegate(bool replacesFile, const QString &startFolder, QObject *parent = nullptr);

	void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
	QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
			      const QModelIndex &index) const override;
	void setEditorData(QWidget *editor, const QModelIndex &index) const override;
	void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

	bool replacesFile;
	QString startFolder;

private:
	void browseForFile(QWidget *editor);
	void clearFile(QWidget *editor);

	const char *pathListProperty = "pathList";
};

// The form's widgets, by the object names style sheets use.
struct MissingFilesForm {
	QLabel *warningIcon = nullptr;
	QLabel *label = nullptr;
	QTableView *tableView = nullptr;
	QLabel *found = nullptr;
	QPushButton *browseButton = nullptr;
	QPushButton *doneButton = nullptr;
	QPushButton *cancelButton = nullptr;

	void setupUi(QWidget *content);
};

class OBSMissingFiles : public VTODialogView {
	Q_OBJECT
	Q_PROPERTY(QIcon warningIcon READ getWarningIcon WRITE setWarningIcon DESIGNABLE true)

public:
	// Takes the set: it is destroyed with the dialog, accepted or not.
	explicit OBSMissingFiles(obs_missing_files_t *files, QWidget *parent = nullptr);
	~OBSMissingFiles() override;

	void appendMissingFile(const QString &oldPath, const QString &sourceName);
	// The search of the Search button once its folder is chosen.
	void searchInFolder(const QString &folder);

	QIcon getWarningIcon() const;
	void setWarningIcon(const QIcon &icon);

	MissingFilesModel *model() const { return filesModel; }
	const MissingFilesForm &form() const { return ui; }

public slots:
	void dataChanged();

private:
	void searchFolder();
	void applyResolutions();

	obs_missing_files_t *files;
	MissingFilesModel *filesModel;
	MissingFilesPathItemDelegate *oldPathDelegate;
	MissingFilesPathItemDelegate *newPathDelegate;
	MissingFilesForm ui;
};
