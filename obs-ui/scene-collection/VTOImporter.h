#pragma once
// The dialog that imports scene collections of other broadcasting programs:
// lists what the importers find, converts the ticked files and writes each as
// a new collection file. The caller adds the imported collections to its lists.

#include "VTOSceneCollectionData.h"

#include <libwidgetkit/VTODialogView.h>

#include <QList>

class QFrame;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class VTODialogButtonBox;
class VTOImporterListView;

struct VTOImporterForm {
	QHBoxLayout *horizontalLayout_5 = nullptr;
	QStackedWidget *stackedWidget = nullptr;
	QWidget *listPage = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QFrame *titleFrame = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QLabel *titleNameLabel = nullptr;
	QLabel *titleProgramLabel = nullptr;
	QHBoxLayout *horizontalLayout_4 = nullptr;
	VTOImporterListView *listView = nullptr;
	QFrame *buttonFrame = nullptr;
	QHBoxLayout *horizontalLayout_3 = nullptr;
	QLabel *nameSelectLabel = nullptr;
	VTODialogButtonBox *buttonBox = nullptr;
	QWidget *noDataPage = nullptr;
	QHBoxLayout *horizontalLayout_7 = nullptr;
	QLabel *noDataLabel = nullptr;

	void setupUi(QWidget *content);
};

class VTOImporter : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOImporter(QWidget *parent = nullptr);
	~VTOImporter() override;

	QList<VTOSceneCollectionData> importedCollections() const { return imported; }
	void clearImportedCollections() { imported.clear(); }
	void updateSelectionState();

	const VTOImporterForm &form() const { return ui; }

public slots:
	void importCollections();
	void searchCollections();
	void OnScrollBarShow(bool shown);

protected:
	void showEvent(QShowEvent *event) override;

private:
	QString makeUniqueCollectionName(const QString &name) const;
	bool collectionNameTaken(const QString &name, const QStringList &existing) const;

	VTOImporterForm ui;
	QList<VTOSceneCollectionData> imported;
};
