/*
 * Declares a checkable list of import candidates in three parts: a model that owns the records, a
 * frame widget for one row, and the view that ties them together. Candidates go in through the
 * view's setCandidates() and are read back through candidates(). The model and the view point at
 * each other, so neither can be used without the other.
 */
#pragma once
// The list of collection files found in other programs: one row widget per
// candidate with a tick box, its name and its program. The list only records
// ticks; the import dialog decides what to do with them.

#include <QAbstractListModel>
#include <QFrame>
#include <QList>
#include <QListView>
#include <QString>

class QCheckBox;
class QHBoxLayout;
class VTOLabel;
class VTOImporterListView;

struct ImportCandidate {
	QString path;
	QString program;
	QString name;
	bool selected = false;
};

class VTOImporterModel : public QAbstractListModel {
	Q_OBJECT

public:
	// Starts past Qt::UserRole, so these values cannot collide with Qt's built-in roles such as
	// Qt::CheckStateRole.
	enum Roles {
		CandidatePathRole = Qt::UserRole + 1,
		CandidateProgramRole,
		CandidateNameRole,
		CandidateSelectedRole,
	};

	explicit VTOImporterModel(VTOImporterListView *view);

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role) const override;
	bool setData(const QModelIndex &index, const QVariant &value, int role) override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;

	void setCandidates(const QList<ImportCandidate> &list);
	// Returns a reference to the model's own list, valid only while the model lives; the view's
	// candidates() returns by value instead.
	const QList<ImportCandidate> &candidates() const { return rows; }

private:
	QList<ImportCandidate> rows;
	VTOImporterListView *view;
};

// Keeps its own strings rather than a model index, so the accessors answer without asking the
// model.
class VTOImporterItem : public QFrame {
	Q_OBJECT

public:
	VTOImporterItem(const QString &name, const QString &path, const QString &program, bool selected,
			QWidget *parent = nullptr);

	QCheckBox *checkBox() const { return selectCheckBox; }
	QString path() const { return filePath; }
	QString nameText() const { return name; }
	QString programText() const { return program; }

signals:
	void CheckedState(bool checked);

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;

private:
	void setStatus(const QString &status);

	QHBoxLayout *horizontalLayout = nullptr;
	QCheckBox *selectCheckBox = nullptr;
	VTOLabel *nameLabel = nullptr;
	VTOLabel *programLabel = nullptr;
	QString filePath;
	QString name;
	QString program;
};

class VTOImporterListView : public QListView {
	Q_OBJECT

public:
	explicit VTOImporterListView(QWidget *parent = nullptr);

	void setCandidates(const QList<ImportCandidate> &list);
	QList<ImportCandidate> candidates() const;
	int tickedCount() const;
	VTOImporterItem *itemAt(int row) const;
	VTOImporterModel *importerModel() const { return listModel; }

signals:
	void ScrollBarShow(bool show);
	void DataChanged();

private:
	// Lets the model call the private createItemWidgets().
	friend class VTOImporterModel;
	void createItemWidgets();

	// Has no default value, so the constructor must set it before importerModel() hands it out.
	VTOImporterModel *listModel;
};
