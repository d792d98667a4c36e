/*
 * Fills a dialog with the scene collections the importers find and turns the ticked ones into new
 * collection files. The constructor builds the widgets, connects them and runs a first search;
 * after that the list view reports ticks, which drive the count label and the Ok button. Ok
 * converts the ticked candidates one after another, gives each a free name, writes it and records
 * it in `imported`. That list is also consulted for taken names and grows until
 * clearImportedCollections() empties it.
 */
#include "VTOImporter.h"

#include "VTOImporterListView.h"
#include "config-paths.hpp"
#include "importers/importers.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/frontend-callbacks.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <util/platform.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr const char *k_importer_module = "VTOImporter";

// Without frontend callbacks the list is empty, and a new name is then compared only with those in
// `imported`.
QStringList importer_existing_collections()
{
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	return callbacks ? callbacks->vto_get_scene_collections() : QStringList();
}

QFrame *importer_plain_frame(const char *name, QWidget *parent)
{
	auto *frame = new QFrame(parent);
	frame->setObjectName(QString::fromLatin1(name));
	frame->setFrameShape(QFrame::NoFrame);
	frame->setFrameShadow(QFrame::Raised);
	return frame;
}

} // namespace

// Builds a stack of two pages: the list with its title and buttons, and a label for a search that
// found nothing. The content widget must not have a layout yet, as a widget takes only one. The
// members can be plain pointers because everything ends up in the Qt tree below content, which
// deletes it.
void VTOImporterForm::setupUi(QWidget *content)
{
	content->resize(596, 488);
	horizontalLayout_5 = new QHBoxLayout(content);
	horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
	horizontalLayout_5->setSpacing(0);
	horizontalLayout_5->setContentsMargins(0, 0, 0, 0);

	stackedWidget = new QStackedWidget(content);
	stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
	// Made without a parent: the stack takes ownership once the page is added to it below.
	listPage = new QWidget;
	listPage->setObjectName(QStringLiteral("listPage"));
	verticalLayout = new QVBoxLayout(listPage);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);

	titleFrame = importer_plain_frame("titleFrame", listPage);
	horizontalLayout = new QHBoxLayout(titleFrame);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(9);
	horizontalLayout->setContentsMargins(64, 0, 0, 0);
	titleNameLabel = new QLabel(lookup_text("Scene.Collection.Importer.Name"), titleFrame);
	titleNameLabel->setObjectName(QStringLiteral("titleNameLabel"));
	horizontalLayout->addWidget(titleNameLabel);
	titleProgramLabel = new QLabel(lookup_text("Scene.Collection.Importer.Program"), titleFrame);
	titleProgramLabel->setObjectName(QStringLiteral("titleProgramLabel"));
	horizontalLayout->addWidget(titleProgramLabel);
	horizontalLayout->addStretch();
	verticalLayout->addWidget(titleFrame);

	// Has no parent until verticalLayout takes it in. OnScrollBarShow() changes its right margin
	// later.
	horizontalLayout_4 = new QHBoxLayout;
	horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
	horizontalLayout_4->setSpacing(0);
	horizontalLayout_4->setContentsMargins(12, 0, 12, 0);
	listView = new VTOImporterListView(listPage);
	listView->setObjectName(QStringLiteral("listView"));
	listView->setFrameShape(QFrame::NoFrame);
	listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	horizontalLayout_4->addWidget(listView);
	verticalLayout->addLayout(horizontalLayout_4);

	buttonFrame = importer_plain_frame("buttonFrame", listPage);
	horizontalLayout_3 = new QHBoxLayout(buttonFrame);
	horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
	horizontalLayout_3->setSpacing(10);
	horizontalLayout_3->setContentsMargins(26, 0, 30, 0);
	nameSelectLabel = new QLabel(buttonFrame);
	nameSelectLabel->setObjectName(QStringLiteral("nameSelectLabel"));
	horizontalLayout_3->addWidget(nameSelectLabel);
	// The expanding spacer takes the spare width, which keeps the buttons at the right even while
	// the label is hidden.
	horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	buttonBox = new VTODialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, buttonFrame);
	buttonBox->setObjectName(QStringLiteral("buttonBox"));
	buttonBox->setCenterButtons(true);
	buttonBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
	horizontalLayout_3->addWidget(buttonBox);
	verticalLayout->addWidget(buttonFrame);
	stackedWidget->addWidget(listPage);

	noDataPage = new QWidget;
	noDataPage->setObjectName(QStringLiteral("noDataPage"));
	horizontalLayout_7 = new QHBoxLayout(noDataPage);
	horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
	noDataLabel = new QLabel(lookup_text("Scene.Collection.Importer.No.Scenes"), noDataPage);
	noDataLabel->setObjectName(QStringLiteral("noDataLabel"));
	noDataLabel->setAlignment(Qt::AlignCenter);
	horizontalLayout_7->addWidget(noDataLabel);
	stackedWidget->addWidget(noDataPage);
	stackedWidget->setCurrentIndex(0);
	horizontalLayout_5->addWidget(stackedWidget);
}

VTOImporter::VTOImporter(QWidget *parent) : VTODialogView(parent)
{
	ui.setupUi(content());
	setWindowTitle(lookup_text("Scene.Collection.Import.From.Other"));
	setAcceptDrops(true);
	setAttribute(Qt::WA_AlwaysShowToolTips);
	vto_add_css(this, {QStringLiteral("VTOImporter")});
	ui.buttonBox->setFixedWidth(266);
	initSize(710, 570);

	// The signal carries neither row nor count; updateSelectionState() asks the list for the
	// number afresh.
	connect(ui.listView, &VTOImporterListView::DataChanged, this, &VTOImporter::updateSelectionState);
	connect(ui.listView, &VTOImporterListView::ScrollBarShow, this, &VTOImporter::OnScrollBarShow);

	QPushButton *ok = ui.buttonBox->button(QDialogButtonBox::Ok);
	QPushButton *cancel = ui.buttonBox->button(QDialogButtonBox::Cancel);
	ok->setObjectName(QStringLiteral("Ok"));
	cancel->setObjectName(QStringLiteral("Cancel"));
	connect(ok, &QPushButton::clicked, this, &VTOImporter::importCollections);
	connect(cancel, &QPushButton::clicked, this, &QDialog::close);

	searchCollections();
	updateSelectionState();
}

VTOImporter::~VTOImporter() = default;

// Searches again at each show, so files that came or went since the last search are taken in. The
// candidates are built anew, so ticks made before are not carried over.
void VTOImporter::showEvent(QShowEvent *event)
{
	searchCollections();
	VTODialogView::showEvent(event);
}

void VTOImporter::searchCollections()
{
	QList<ImportCandidate> found;
	for (const std::string &file : FindOtherCollections()) {
		ImportCandidate candidate;
		// Separators are unified before the path is used, so that detection, name reading and the
		// later import all get the same spelling.
		candidate.path = QString::fromStdString(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
		const std::string path = candidate.path.toStdString();
		const std::string program = DetectImporterProgram(path);
		candidate.program = QString::fromStdString(program);
		candidate.name = QString::fromStdString(ReadCollectionName(path, program));
		found.append(candidate);
	}
	ui.listView->setCandidates(found);
	ui.stackedWidget->setCurrentWidget(found.isEmpty() ? ui.noDataPage : ui.listPage);
	// Filling the rows emits no DataChanged, so the label and the button must be brought in line
	// with the new list here.
	updateSelectionState();
}

// With nothing ticked the label is hidden and Ok disabled, so the button cannot start an import
// that has nothing to do.
void VTOImporter::updateSelectionState()
{
	const int ticked = ui.listView->tickedCount();
	QPushButton *ok = ui.buttonBox->button(QDialogButtonBox::Ok);
	if (ticked > 0) {
		ui.nameSelectLabel->setText(
			lookup_text("Scene.Collection.Importer.Scenes.Selected").arg(QString::number(ticked)));
		ui.nameSelectLabel->show();
		ok->setEnabled(true);
	} else {
		ui.nameSelectLabel->hide();
		ok->setEnabled(false);
	}
}

void VTOImporter::OnScrollBarShow(bool shown)
{
	// The right margin drops from 12 to 2 while the bar shows, which gives the list and its bar 10
	// pixels more.
	ui.horizontalLayout_4->setContentsMargins(12, 0, shown ? 2 : 12, 0);
}

// Both checks are case-sensitive: "Main" and "main" are two names. The second covers collections
// this dialog has written but the caller may not have added to the frontend's list yet.
bool VTOImporter::collectionNameTaken(const QString &name, const QStringList &existing) const
{
	if (existing.contains(name, Qt::CaseSensitive))
		return true;
	for (const VTOSceneCollectionData &record : imported) {
		if (record.name == name)
			return true;
	}
	return false;
}

// Tries the name itself, then numbers from 2: with "Main" and "Main (2)" taken, "Main" becomes
// "Main (3)". The number goes after the original name each time, so suffixes do not pile up.
QString VTOImporter::makeUniqueCollectionName(const QString &name) const
{
	const QStringList existing = importer_existing_collections();
	QString unique = name;
	for (int number = 2; collectionNameTaken(unique, existing); ++number)
		unique = name + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')');
	return unique;
}

// Handles each ticked candidate by itself: a failure only sets a flag and the loop goes on, so one
// bad file does not hold up the others.
void VTOImporter::importCollections()
{
	char folder[512];
	if (get_config_path(folder, sizeof(folder), "VeltoCast/basic/scenes/") <= 0)
		folder[0] = '\0';

	bool notFound = false;
	bool failed = false;
	const QList<ImportCandidate> candidates = ui.listView->candidates();
	for (const ImportCandidate &candidate : candidates) {
		if (!candidate.selected)
			continue;
		std::string name = candidate.name.toStdString();
		nlohmann::json result;
		const ImportResult code = ImportCollection(candidate.path.toStdString(), name, result);
		if (code == ImportResult::FileNotFound) {
			notFound = true;
			continue;
		}
		// Success alone is not enough: the steps below set a "name" member, which a JSON value
		// such as an array would refuse by throwing.
		if (code != ImportResult::Success || result.is_null() || !result.is_object()) {
			failed = true;
			continue;
		}

		// The name comes from the converted data and not from the list row, as it is the one the
		// new file will carry.
		const QString read = result.contains("name") && result["name"].is_string()
					     ? QString::fromStdString(result["name"].get<std::string>())
					     : QString();
		const QString finalName = makeUniqueCollectionName(read);
		// Written back when a number was added, so that the name inside the file and the one in
		// the record agree.
		if (finalName != read)
			result["name"] = finalName.toStdString();

		std::string file;
		bool written = false;
		QString path;
		if (get_free_scene_collection_file(finalName.toUtf8().constData(), file)) {
			path = QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromStdString(file) +
			       QStringLiteral(".json");
			const std::string text = result.dump();
			// The last argument leaves out the UTF-8 byte order mark.
			written = os_quick_write_utf8_file(path.toUtf8().constData(), text.c_str(), text.size(), false);
		}
		// Recorded only after a successful write, and before the next candidate is named: two
		// ticked files that both hold "Show" become "Show" and "Show (2)".
		if (written) {
			VTOSceneCollectionData record;
			record.name = finalName;
			record.path = path;
			imported.append(record);
		} else {
			// A collection that was not written is lost to the user: say so.
			failed = true;
		}
		log_info(false, k_importer_module, __FILE__, __LINE__, "Import Scene Collection: %s (%s) - %s",
			 finalName.toUtf8().constData(), file.c_str(), written ? "SUCCESS" : "FAILURE");
	}

	if (!candidates.isEmpty()) {
		// The flags give one warning for each kind of failure: three missing files and two that
		// did not convert make two alerts, not five.
		if (notFound)
			VTOAlertView::warning(nullptr, lookup_text("Alert.title"),
					      lookup_text("Scene.Collection.Import.NotFound"), QDialogButtonBox::Ok,
					      QDialogButtonBox::Ok);
		if (failed)
			VTOAlertView::warning(nullptr, lookup_text("Alert.title"),
					      lookup_text("Scene.Collection.Import.Error"), QDialogButtonBox::Ok,
					      QDialogButtonBox::Ok);
	}
	// Accepted even when some or all imports failed, so the dialog's result does not tell success;
	// importedCollections() holds what was written.
	accept();
}
