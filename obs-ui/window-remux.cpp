/*
 * Turns recordings into other containers through a queue shown as an editable table, or handles
 * one given file in automatic mode. Typed, browsed and dropped paths all end up in the queue
 * model, which checks each source and picks its target name. Starting a batch turns the ready
 * entries into pending ones; the dialog then sends them one at a time by a queued signal to a
 * worker on its own thread, and each finish signal fetches the next. The dialog and the worker
 * share the working flag and the progress state, with a mutex that the progress callback takes at
 * each report. The flag has to be set before a job is sent, because the worker takes a cleared
 * flag for a stop.
 */
#include "window-remux.hpp"

#include "locale.hpp"
#include "platform-helpers.hpp"
#include "qt-wrappers.hpp"
#include "shortcut-filter.hpp"

#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>

#include <media-io/media-remux.h>

#include <QCloseEvent>
#include <QColor>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QSpacerItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr const char *k_remux_module = "main/remux";
// A Qt file filter with the same six suffixes that remux_add_folder searches for. A format added
// here but not there could be browsed for, yet would be passed over when a folder is dropped.
constexpr const char *k_remux_extensions = "(*.mp4 *.flv *.mov *.mkv *.ts *.m3u8)";

std::filesystem::path remux_fs_path(const QString &path)
{
	return std::filesystem::path(path.toStdString());
}

// A private folder beside the target for the file being written, so that the
// muxer (which chooses the container by the name) creates it itself: a file
// made here first and truncated by the muxer would be flushed to disk when
// closed, which made a remux far slower. Empty when none can be made.
QString reserve_partial_folder(const QString &target)
{
	const QFileInfo info(target);
	// The folder sits in the target's own directory so that the final rename stays on one file
	// system; std::filesystem::rename fails across two. For "/v/clip.mp4" it is
	// "/v/.clip.remuxing-" and six random characters.
	QTemporaryDir folder(info.absolutePath() + "/." + info.completeBaseName() + ".remuxing-XXXXXX");
	if (!folder.isValid())
		return {};
	// Without this the folder would be deleted as soon as the local object goes out of scope. The
	// caller now owns it and has to remove it.
	folder.setAutoRemove(false);
	return folder.path();
}

// Called by the running job with its progress. The answer is the worker's working flag, which is
// how a stop reaches a job already under way. Whoever holds updateMutex keeps the job waiting
// here.
bool remux_progress_callback(void *data, float percent)
{
	auto *worker = static_cast<RemuxWorker *>(data);
	std::lock_guard lock(worker->updateMutex);
	worker->reportProgress(percent);
	return worker->working;
}

QString remux_state_icon(RemuxEntryState state)
{
	switch (state) {
	case RemuxEntryState::InProgress:
		return QStringLiteral(":/resource/images/btn_remux_inprogress.svg");
	case RemuxEntryState::Complete:
		return QStringLiteral(":/resource/images/btn_remux_comlete.svg");
	case RemuxEntryState::InvalidPath:
		return QStringLiteral(":/resource/images/btn_remux_invalidpath.svg");
	case RemuxEntryState::Error:
		return QStringLiteral(":/resource/images/btn_remux_error.svg");
	// Empty, Ready and Pending entries have no icon; data() then returns an empty QVariant for the
	// cell.
	default:
		return {};
	}
}

// The target would overwrite its own source: spelt alike, or one file.
bool remux_target_is_source(const QString &source, const QString &target)
{
	// The comparison of absolute paths needs no file on disk, while SameFile finds one file behind
	// two names, such as a link.
	return QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath() ||
	       OBSRemux::SameFile(source, target);
}

// Tells whether the entry's target name counts as occupied. An entry whose source became invalid
// keeps its earlier targetPath, so the text alone is not enough to decide.
bool remux_entry_has_target(const RemuxQueueEntry &entry)
{
	return !entry.targetPath.isEmpty() && entry.state != RemuxEntryState::Empty &&
	       entry.state != RemuxEntryState::InvalidPath;
}

// Every matching file below a folder, in the order of the search.
void remux_add_folder(const QString &folder, QStringList &paths)
{
	QDirIterator it(folder, {"*.flv", "*.mp4", "*.mov", "*.mkv", "*.ts", "*.m3u8"}, QDir::Files,
			QDirIterator::Subdirectories);
	while (it.hasNext())
		paths.append(it.next());
}

} // namespace

// ---- RemuxQueueModel ----

RemuxQueueModel::RemuxQueueModel(QObject *parent) : QAbstractTableModel(parent)
{
	qRegisterMetaType<RemuxEntryState>("RemuxEntryState");
}

int RemuxQueueModel::rowCount(const QModelIndex &parent) const
{
	if (parent.isValid())
		return 0;
	// One row more than the queue holds: the insertion row, which has no entry behind it. It is
	// absent during a batch and in automatic mode. Three entries give four rows when idle and
	// three while processing, so a row number must be checked against queue.size() before it
	// indexes the queue.
	return int(queue.size()) + (isProcessing_ || autoRemux ? 0 : 1);
}

int RemuxQueueModel::columnCount(const QModelIndex &parent) const
{
	return parent.isValid() ? 0 : 3;
}

QVariant RemuxQueueModel::data(const QModelIndex &index, int role) const
{
	if (!index.isValid() || index.row() >= rowCount())
		return {};
	const bool entry = index.row() < queue.size();
	const RemuxEntryState state = entry ? queue[index.row()].state : RemuxEntryState::Empty;
	if (role == StateRole)
		return QVariant::fromValue(state);
	if (role == Qt::DecorationRole && index.column() == StateColumn) {
		const QString icon = remux_state_icon(state);
		return icon.isEmpty() ? QVariant() : QVariant(QIcon(icon));
	}
	if ((role == Qt::DisplayRole || role == Qt::EditRole) && entry) {
		if (index.column() == SourceColumn)
			return queue[index.row()].sourcePath;
		if (index.column() == TargetColumn)
			return queue[index.row()].targetPath;
	}
	// The row that takes a new recording says so: blank, it showed nothing
	// until it was clicked.
	if (!entry && index.column() == SourceColumn) {
		if (role == Qt::DisplayRole)
			return lookup_text("Remux.AddRow");
		if (role == Qt::ForegroundRole)
			return QColor(0x99, 0x99, 0x99);
	}
	return {};
}

void RemuxQueueModel::insertEntries(int row, const QStringList &paths)
{
	// The paths must not be empty, as the last row would then come before the first; setData
	// checks this before it calls.
	beginInsertRows(QModelIndex(), row, row + int(paths.size()) - 1);
	for (int i = 0; i < paths.size(); ++i)
		queue.insert(row + i, RemuxQueueEntry{RemuxEntryState::Empty, paths[i], QString()});
	endInsertRows();
	// Validated in order and only after all rows are in, so each entry sees the targets chosen
	// before it. With "a.mkv" and "a.flv" from one folder the first gets "a.mp4" and the second "a
	// (2).mp4".
	for (int i = 0; i < paths.size(); ++i)
		validateRow(row + i);
}

void RemuxQueueModel::removeEntry(int row)
{
	beginRemoveRows(QModelIndex(), row, row);
	queue.removeAt(row);
	endRemoveRows();
}

bool RemuxQueueModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
	if (!index.isValid() || index.row() >= rowCount())
		return false;
	const int row = index.row();
	const bool entry = row < queue.size();

	// A whole list from the browse button, the clear button or a drop. An empty list removes the
	// entry. On an existing entry the first path replaces the source and the others are inserted
	// at the same row, which moves that entry down; on the insertion row every path is appended.
	if (role == NewPathListRole) {
		QStringList paths = value.toStringList();
		if (paths.isEmpty()) {
			if (entry)
				removeEntry(row);
			return false;
		}
		bool changed = false;
		if (entry) {
			queue[row].sourcePath = paths.takeFirst();
			validateRow(row);
			changed = true;
		}
		if (!paths.isEmpty()) {
			insertEntries(row, paths);
			changed = true;
		}
		return changed;
	}

	const QString text = value.toString();
	// Text typed into the insertion row becomes a new entry. Leaving it blank must add nothing,
	// since the editor commits whenever it finishes, even untouched.
	if (isInsertionRow(row)) {
		if (text.isEmpty())
			return false;
		insertEntries(row, {text});
		return true;
	}
	if (!entry)
		return false;
	if (index.column() == SourceColumn) {
		// Emptying the source text deletes the entry. The index is stale after that and must not
		// be used again.
		if (text.isEmpty()) {
			removeEntry(row);
			return true;
		}
		queue[row].sourcePath = text;
		validateRow(row);
		return true;
	}
	if (index.column() == TargetColumn && !text.isEmpty()) {
		// Remuxing a file onto itself would destroy it.
		if (remux_target_is_source(queue[row].sourcePath, text)) {
			emit targetRefused(queue[row].sourcePath, text);
			return false;
		}
		// Only the clash with the entry's own source is refused here. A name that another entry
		// also uses is accepted and stops the batch later, through sharedTargets.
		queue[row].targetPath = text;
		emit dataChanged(index, index);
		return true;
	}
	return false;
}

QVariant RemuxQueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
	if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
		return {};
	switch (section) {
	case StateColumn:
		return QString();
	case SourceColumn:
		return lookup_text("Remux.SourceFile");
	case TargetColumn:
		return lookup_text("Remux.TargetFile");
	default:
		return {};
	}
}

Qt::ItemFlags RemuxQueueModel::flags(const QModelIndex &index) const
{
	Qt::ItemFlags flags = QAbstractTableModel::flags(index);
	if (!index.isValid())
		return flags;
	// The insertion row has no target to edit yet. Limits that depend on an entry's state are
	// applied in the delegate's createEditor.
	if (index.column() == SourceColumn || (index.column() == TargetColumn && !isInsertionRow(index.row())))
		flags |= Qt::ItemIsEditable;
	return flags;
}

// Has to run after each change of a source path: it sets the state anew and, when the file exists,
// picks a new default target, replacing one the user had typed. A missing file gives InvalidPath
// and leaves targetPath as it was.
void RemuxQueueModel::validateRow(int row)
{
	if (row < 0 || row >= queue.size())
		return;
	RemuxQueueEntry &entry = queue[row];
	if (entry.sourcePath.isEmpty()) {
		entry.state = RemuxEntryState::Empty;
	} else {
		entry.sourcePath = QDir::toNativeSeparators(entry.sourcePath);
		const QFileInfo info(entry.sourcePath);
		entry.state = info.isFile() ? RemuxEntryState::Ready : RemuxEntryState::InvalidPath;
		const QString suffix = info.suffix();
		const bool keepsSuffix = suffix.contains(QLatin1String("mov"), Qt::CaseInsensitive) ||
					 suffix.contains(QLatin1String("mp4"), Qt::CaseInsensitive);
		// A mov or mp4 source keeps its suffix and needs the extra word, or the target would be
		// the source itself: "clip.mp4" becomes "clip.remuxed.mp4", while "clip.mkv" becomes
		// "clip.mp4".
		const QString extension = keepsSuffix ? QStringLiteral(".remuxed.") + suffix : QStringLiteral(".mp4");
		if (entry.state == RemuxEntryState::Ready) {
			entry.targetPath =
				freeTarget(row, info.path() + QDir::separator() + info.completeBaseName(), extension);
			// An entry that becomes valid during a batch joins it, because takeNextPending
			// searches the queue from the top each time. Left as Ready it would be passed over.
			if (isProcessing_)
				entry.state = RemuxEntryState::Pending;
		}
	}
	emit dataChanged(index(row, 0), index(row, 2));
}

// Another entry's target, or a file beside that the default name would not
// replace anyway, would lose one of the results: "name (2)" and on.
QString RemuxQueueModel::freeTarget(int row, const QString &base, const QString &extension) const
{
	auto taken = [&](const QString &path, bool onDisk) {
		const QString absolute = QFileInfo(path).absoluteFilePath();
		for (int other = 0; other < queue.size(); ++other) {
			if (other != row && remux_entry_has_target(queue[other]) &&
			    QFileInfo(queue[other].targetPath).absoluteFilePath() == absolute)
				return true;
		}
		return onDisk && QFileInfo(path).exists();
	};
	QString path = base + extension;
	// The first test, with n at 2, ignores the disk: an existing file with the default name is
	// left to the overwrite question in beginRemux. Numbered names must be free on disk too. If
	// another entry holds "a.mp4" and "a (2).mp4" exists, the result is "a (3).mp4". The bound
	// keeps the search finite.
	for (int n = 2; taken(path, n > 2) && n < 10000; ++n)
		path = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
	return QDir::toNativeSeparators(path);
}

QStringList RemuxQueueModel::sharedTargets() const
{
	QStringList shared;
	QSet<QString> seen;
	for (const RemuxQueueEntry &entry : queue) {
		// Only Ready entries take part in the next batch, so a finished entry with the same target
		// is no conflict here.
		if (entry.state != RemuxEntryState::Ready)
			continue;
		const QString absolute = QFileInfo(entry.targetPath).absoluteFilePath();
		if (!seen.contains(absolute)) {
			seen.insert(absolute);
			continue;
		}
		if (!shared.contains(absolute))
			shared.append(QDir::toNativeSeparators(absolute));
	}
	return shared;
}

QStringList RemuxQueueModel::existingTargets() const
{
	QStringList targets;
	for (const RemuxQueueEntry &entry : queue) {
		const QFileInfo target(entry.targetPath);
		if (entry.state == RemuxEntryState::Ready && target.exists())
			targets.append(target.canonicalFilePath());
	}
	return targets;
}

QStringList RemuxQueueModel::sameFileEntries() const
{
	QStringList same;
	for (const RemuxQueueEntry &entry : queue) {
		if (entry.state == RemuxEntryState::Ready && remux_target_is_source(entry.sourcePath, entry.targetPath))
			same.append(entry.sourcePath);
	}
	return same;
}

bool RemuxQueueModel::hasFailedEntries() const
{
	return std::any_of(queue.begin(), queue.end(),
			   [](const RemuxQueueEntry &entry) { return entry.state == RemuxEntryState::Error; });
}

bool RemuxQueueModel::hasCompletedEntries() const
{
	return std::any_of(queue.begin(), queue.end(),
			   [](const RemuxQueueEntry &entry) { return entry.state == RemuxEntryState::Complete; });
}

void RemuxQueueModel::startBatch()
{
	for (RemuxQueueEntry &entry : queue) {
		if (entry.state == RemuxEntryState::Ready)
			entry.state = RemuxEntryState::Pending;
	}
	// The insertion row disappears for the length of the batch. The flag must change between the
	// begin and end calls, because rowCount() depends on it and has to give the old count before
	// and the new one after; views rely on that.
	if (rowCount() > queue.size()) {
		beginRemoveRows(QModelIndex(), int(queue.size()), int(queue.size()));
		isProcessing_ = true;
		endRemoveRows();
	}
	// Set once more for the case without an insertion row, as in automatic mode, where the block
	// above is skipped.
	isProcessing_ = true;
	if (!queue.isEmpty())
		emit dataChanged(index(0, 0), index(int(queue.size()) - 1, 2));
}

void RemuxQueueModel::endBatch()
{
	// Entries the batch never reached become Ready again, so that a later batch can take them.
	// Complete and Error entries keep their state.
	for (RemuxQueueEntry &entry : queue) {
		if (entry.state == RemuxEntryState::Pending)
			entry.state = RemuxEntryState::Ready;
	}
	// The reverse of startBatch: the insertion row comes back, again with the flag changed between
	// the two calls so that rowCount() matches the signals.
	if (isProcessing_ && !autoRemux) {
		beginInsertRows(QModelIndex(), int(queue.size()), int(queue.size()));
		isProcessing_ = false;
		endInsertRows();
	}
	isProcessing_ = false;
	if (rowCount() > 0)
		emit dataChanged(index(0, 0), index(rowCount() - 1, 2));
}

// Hands out the topmost pending entry and marks it InProgress, or returns false when none is left.
// The dialog asks again only after the worker has finished, so a single entry is in progress at a
// time.
bool RemuxQueueModel::takeNextPending(QString &source, QString &target)
{
	for (int row = 0; row < queue.size(); ++row) {
		RemuxQueueEntry &entry = queue[row];
		if (entry.state != RemuxEntryState::Pending)
			continue;
		entry.state = RemuxEntryState::InProgress;
		source = entry.sourcePath;
		target = entry.targetPath;
		emit dataChanged(index(row, 0), index(row, 2));
		return true;
	}
	return false;
}

// Finds its entry by the InProgress state instead of a remembered row, since rows may be inserted
// or removed while the job runs. If the entry itself is gone, or the job came from runAutoRemux
// and has none, nothing happens.
void RemuxQueueModel::finishRunning(bool success)
{
	for (int row = 0; row < queue.size(); ++row) {
		if (queue[row].state != RemuxEntryState::InProgress)
			continue;
		queue[row].state = success ? RemuxEntryState::Complete : RemuxEntryState::Error;
		emit dataChanged(index(row, 0), index(row, 2));
		return;
	}
}

void RemuxQueueModel::removeCompleted()
{
	// Goes backwards so that a removal does not shift the rows still to be visited.
	for (int row = int(queue.size()) - 1; row >= 0; --row) {
		if (queue[row].state == RemuxEntryState::Complete)
			removeEntry(row);
	}
}

void RemuxQueueModel::removeAll()
{
	// An empty queue must return early: there would be no valid row range to announce. The
	// insertion row lies outside the removed range and stays.
	if (queue.isEmpty())
		return;
	beginRemoveRows(QModelIndex(), 0, int(queue.size()) - 1);
	queue.clear();
	endRemoveRows();
}

// ---- RemuxWorker ----

void RemuxWorker::reportProgress(float percent)
{
	percent = std::clamp(percent, 0.0f, 100.0f);
	// Drops steps smaller than progressStep, so that a muxer reporting very often does not flood
	// the dialog with queued signals. The last report before the end can be dropped as well. The
	// caller holds updateMutex, which guards lastProgress.
	if (std::abs(percent - lastProgress) < progressStep)
		return;
	lastProgress = percent;
	emit updateProgress(percent);
}

bool OBSRemux::SameFile(const QString &a, const QString &b)
{
	std::error_code error;
	// False when the comparison fails, as it does when neither file exists, so a target still to
	// be created does not count as the same file.
	return std::filesystem::equivalent(remux_fs_path(a), remux_fs_path(b), error) && !error;
}

void RemuxWorker::remux(const QString &source, const QString &target)
{
	const QByteArray in = source.toUtf8();
	const QByteArray out = target.toUtf8();
	bool success = false;

	// The request waits in this thread's event queue, so a stop can arrive before the job starts.
	// Each branch goes on to the end of the method, so the dialog gets exactly one remuxFinished
	// per request.
	if (!working) {
		log_info(false, k_remux_module, __FILE__, __LINE__, "remux of '%s' stopped before it began",
			 in.constData());
	} else if (OBSRemux::SameFile(source, target)) {
		// Writing a file onto itself would destroy it.
		log_error(false, k_remux_module, __FILE__, __LINE__, "'%s' cannot be remuxed onto itself",
			  in.constData());
	} else {
		// Only a complete remux replaces the target, so a failure leaves every
		// file that was there before.
		const QString partialFolder = reserve_partial_folder(target);
		const QString partial =
			partialFolder.isEmpty() ? QString() : partialFolder + "/" + QFileInfo(target).fileName();
		media_remux_job_t job = nullptr;
		if (!partial.isEmpty() && media_remux_job_create(&job, in.constData(), partial.toUtf8().constData())) {
			success = media_remux_job_process(job, remux_progress_callback, this);
			media_remux_job_destroy(job);
		}
		const bool stopped = !working;
		// A stop that came after the last progress report still counts: the result is thrown away
		// even though the job itself succeeded.
		success = success && !stopped;
		if (success) {
			std::error_code error;
			// Replaces a target that already exists. Until this point the old file is untouched,
			// and if the rename fails it stays and the entry is reported as failed.
			std::filesystem::rename(remux_fs_path(partial), remux_fs_path(target), error);
			success = !error;
		}
		if (!success) {
			log_error(false, k_remux_module, __FILE__, __LINE__, "remux of '%s' to '%s' %s", in.constData(),
				  out.constData(), stopped ? "was stopped" : "failed");
			if (!partial.isEmpty())
				QFile::remove(partial);
		}
		// rmdir only removes an empty folder. By now the partial file has been renamed away or
		// deleted, which is why this step comes last.
		if (!partialFolder.isEmpty())
			QDir().rmdir(partialFolder);
	}
	// Must come before the signal. The dialog answers remuxFinished by setting working for the
	// next entry; cleared afterwards, the flag could undo that and the next job would count as
	// stopped.
	working = false;
	emit remuxFinished(success);
}

// ---- RemuxEntryPathItemDelegate ----

RemuxEntryPathItemDelegate::RemuxEntryPathItemDelegate(bool isOutput_, const QString &defaultPath_, QObject *parent)
	: QStyledItemDelegate(parent), isOutput(isOutput_), defaultPath(defaultPath_)
{
}

QWidget *RemuxEntryPathItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
						  const QModelIndex &index) const
{
	// No editor for an entry that is waiting or running, as the worker may already have its paths.
	// A target can be edited only while Ready, and a source no longer once the entry is Complete.
	const auto state = index.data(RemuxQueueModel::StateRole).value<RemuxEntryState>();
	if (state == RemuxEntryState::Pending || state == RemuxEntryState::InProgress)
		return nullptr;
	if (isOutput && state != RemuxEntryState::Ready)
		return nullptr;
	if (!isOutput && state == RemuxEntryState::Complete)
		return nullptr;

	// createEditor is const in Qt, but the connections below need a receiver that can change and
	// emit commitData.
	auto *self = const_cast<RemuxEntryPathItemDelegate *>(this);
	auto *container = new QWidget(parent);
	container->setObjectName(QStringLiteral("container"));
	auto *layout = new QHBoxLayout(container);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);

	auto *text = new QLineEdit(container);
	text->setObjectName(QStringLiteral("text"));
	text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	QObject::connect(text, &QLineEdit::editingFinished, self, &RemuxEntryPathItemDelegate::updateText);
	layout->addWidget(text);

	auto *browse = new QToolButton(container);
	browse->setObjectName(QStringLiteral("browseButton"));
	browse->setText(QStringLiteral("..."));
	browse->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
	// The button is a child of the container, so the captured pointer is valid whenever it is
	// clicked.
	QObject::connect(browse, &QToolButton::clicked, self, [self, container] { self->browsePaths(container); });
	layout->addWidget(browse);

	if (!isOutput && state != RemuxEntryState::Empty) {
		auto *clear = new QPushButton(container);
		clear->setObjectName(QStringLiteral("clearButton"));
		clear->setText(QStringLiteral("X"));
		clear->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
		QObject::connect(clear, &QPushButton::clicked, self,
				 [self, container] { self->clearPaths(container); });
		layout->addWidget(clear);
	}
	container->setFocusProxy(text);
	return container;
}

void RemuxEntryPathItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
	if (auto *text = editor->findChild<QLineEdit *>(QStringLiteral("text"))) {
		text->setText(index.data(Qt::EditRole).toString());
		if (!isOutput)
			text->setPlaceholderText(lookup_text("Remux.AddRow"));
	}
	// The property tells three cases apart. Unset means that the typed text counts, an empty list
	// means that the entry is to be cleared, and a filled list holds the browsed paths.
	editor->setProperty(pathListProperty, QVariant());
}

void RemuxEntryPathItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
					      const QModelIndex &index) const
{
	const QVariant chosen = editor->property(pathListProperty);
	if (chosen.isValid()) {
		const QStringList paths = chosen.toStringList();
		// Handed over once: a second commit of the same editor types again.
		editor->setProperty(pathListProperty, QVariant());
		// A source may stand for several files and goes through the list role; a target is a
		// single path and takes the ordinary edit route, including the check against its own
		// source.
		if (!isOutput)
			model->setData(index, paths, RemuxQueueModel::NewPathListRole);
		else if (!paths.isEmpty())
			model->setData(index, paths.first());
		return;
	}
	if (auto *text = editor->findChild<QLineEdit *>(QStringLiteral("text")))
		model->setData(index, text->text());
}

void RemuxEntryPathItemDelegate::updateText()
{
	auto *text = qobject_cast<QLineEdit *>(sender());
	// The view knows the container that createEditor returned, not the line edit inside it, so the
	// commit has to name the parent.
	if (QWidget *editor = text ? text->parentWidget() : nullptr)
		emit commitData(editor);
}

void RemuxEntryPathItemDelegate::browsePaths(QWidget *editor)
{
	auto *text = editor->findChild<QLineEdit *>(QStringLiteral("text"));
	QString start = text ? text->text() : QString();
	if (start.isEmpty())
		start = defaultPath;

	QStringList chosen;
	if (!isOutput) {
		const QString filter = lookup_text("Remux.OBSRecording") + " " + k_remux_extensions;
		chosen = open_files_dialog(editor, lookup_text("Remux.SelectRecording"), start, filter);
	} else {
		const QString file = save_file_dialog(editor, lookup_text("Remux.SelectTarget"), start,
						      QString::fromLatin1(k_remux_extensions));
		if (!file.isEmpty())
			chosen.append(file);
	}
	bring_window_to_front(editor->window());
	if (chosen.isEmpty())
		return;
	editor->setProperty(pathListProperty, chosen);
	emit commitData(editor);
}

void RemuxEntryPathItemDelegate::clearPaths(QWidget *editor)
{
	// An empty list is still a valid QVariant, so setModelData passes it on and the model removes
	// the entry.
	editor->setProperty(pathListProperty, QStringList());
	emit commitData(editor);
}

// ---- The form ----

void RemuxForm::setupUi(QWidget *content)
{
	// Builds one grid column from top to bottom, with row++ setting the order. The spacers and
	// labels are kept as members because the dialog hides or shrinks them later.
	if (content->objectName().isEmpty())
		content->setObjectName(QStringLiteral("OBSRemux"));
	auto *grid = new QGridLayout(content);
	grid->setSpacing(0);
	grid->setContentsMargins(0, 0, 0, 0);
	int row = 0;

	label = new QLabel(lookup_text("Remux.HelpText"), content);
	label->setObjectName(QStringLiteral("label"));
	label->setWordWrap(true);
	grid->addWidget(label, row++, 0);

	titleWidget = new QWidget(content);
	titleWidget->setObjectName(QStringLiteral("titleWidget"));
	titleWidget->setFixedHeight(40);
	auto *titles = new QHBoxLayout(titleWidget);
	titles->setObjectName(QStringLiteral("horizontalLayout"));
	titles->setSpacing(2);
	titles->setContentsMargins(20, 0, 20, 0);
	veltoLabel = new QLabel(lookup_text("Remux.SourceFile"), titleWidget);
	veltoLabel->setObjectName(QStringLiteral("veltoLabel"));
	veltoLabel->setAlignment(Qt::AlignCenter);
	titles->addWidget(veltoLabel);
	remuxLabel = new QLabel(lookup_text("Remux.TargetFile"), titleWidget);
	remuxLabel->setObjectName(QStringLiteral("remuxLabel"));
	remuxLabel->setAlignment(Qt::AlignCenter);
	titles->addWidget(remuxLabel);
	grid->addWidget(titleWidget, row++, 0);

	lineLabel = new QLabel(content);
	lineLabel->setObjectName(QStringLiteral("lineLabel"));
	grid->addWidget(lineLabel, row++, 0);

	tableView = new QTableView(content);
	tableView->setObjectName(QStringLiteral("tableView"));
	tableView->setSelectionMode(QAbstractItemView::NoSelection);
	tableView->setShowGrid(false);
	grid->addWidget(tableView, row++, 0);

	tableSpacer = new QSpacerItem(20, 14, QSizePolicy::Minimum, QSizePolicy::Fixed);
	grid->addItem(tableSpacer, row++, 0);

	progressLabel = new QLabel(content);
	progressLabel->setObjectName(QStringLiteral("progressLabel"));
	progressLabel->setAlignment(Qt::AlignCenter);
	grid->addWidget(progressLabel, row++, 0);

	auto *bar = new QHBoxLayout;
	bar->setObjectName(QStringLiteral("horizontalLayout_2"));
	bar->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	progressBar = new QProgressBar(content);
	progressBar->setObjectName(QStringLiteral("progressBar"));
	bar->addWidget(progressBar);
	bar->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	grid->addLayout(bar, row++, 0);

	progressSlider = new QSlider(Qt::Horizontal, content);
	progressSlider->setObjectName(QStringLiteral("progressSlider"));
	grid->addWidget(progressSlider, row++, 0);

	bottomSpacer = new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Fixed);
	grid->addItem(bottomSpacer, row++, 0);

	bottomLabel = new QLabel(content);
	bottomLabel->setObjectName(QStringLiteral("bottomLabel"));
	grid->addWidget(bottomLabel, row++, 0);

	auto *buttons = new QHBoxLayout;
	buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
	buttons->setSpacing(10);
	buttons->setContentsMargins(30, 0, 30, 0);
	buttonBox = new QDialogButtonBox(content);
	buttonBox->setObjectName(QStringLiteral("buttonBox"));
	buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Close | QDialogButtonBox::Reset |
				      QDialogButtonBox::RestoreDefaults);
	buttons->addWidget(buttonBox);
	grid->addLayout(buttons, row++, 0);
}

// ---- OBSRemux ----

OBSRemux::OBSRemux(const char *recordingFolder, QWidget *parent, bool autoRemux_)
	: VTODialogView(parent), queueModel(new RemuxQueueModel(this)), folder(recordingFolder ? recordingFolder : ""),
	  autoRemux(autoRemux_)
{
	// Has to be set before the table gets the model, because the flag decides whether there is an
	// insertion row.
	queueModel->autoRemux = autoRemux;
	// Created without a parent, since Qt refuses to move an object that has one to another thread.
	// It is deleted through the thread's finished signal instead.
	worker = new RemuxWorker;
	ui.setupUi(content());
	setWindowTitle(lookup_text("RemuxRecordings"));
	setAcceptDrops(true);
	vto_add_css(this, {QStringLiteral("OBSRemux")});
	vto_flush_style(this, "autoRemux", autoRemux);

	ui.label->hide();
	ui.progressBar->hide();
	ui.progressSlider->hide();
	ui.progressLabel->hide();
	ui.titleWidget->setVisible(!autoRemux);
	ui.lineLabel->setVisible(!autoRemux);
	ui.bottomLabel->setVisible(!autoRemux);
	setHasHelpButton(true);
	setHelpButtonToolTip(lookup_text("Remux.HelpText"));

	if (autoRemux) {
		initSize(280, 40);
		ui.tableView->hide();
		ui.buttonBox->hide();
		// A spacer cannot be hidden, so it is shrunk to nothing for the small automatic window.
		ui.tableSpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
		ui.bottomSpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
	}

	// A thousand steps, so the bar moves in tenths of a percent.
	ui.progressBar->setRange(0, 1000);
	ui.progressBar->setValue(0);
	ui.progressSlider->setRange(0, 1000);
	ui.progressSlider->setValue(0);

	const QString startFolder = QString::fromUtf8(folder.c_str());
	ui.tableView->setIconSize(QSize(40, 40));
	ui.tableView->setModel(queueModel);
	ui.tableView->setItemDelegateForColumn(RemuxQueueModel::SourceColumn,
					       new RemuxEntryPathItemDelegate(false, startFolder, this));
	ui.tableView->setItemDelegateForColumn(RemuxQueueModel::TargetColumn,
					       new RemuxEntryPathItemDelegate(true, startFolder, this));
	QHeaderView *header = ui.tableView->horizontalHeader();
	// The call for all sections comes first; made after the one for the state column, it would
	// stretch that column too.
	header->setSectionResizeMode(QHeaderView::Stretch);
	header->setSectionResizeMode(RemuxQueueModel::StateColumn, QHeaderView::Fixed);
	header->resizeSection(RemuxQueueModel::StateColumn, 42);
	header->hide();
	// An editor opens as soon as a cell becomes current, so a single click is enough to type or
	// browse.
	ui.tableView->setEditTriggers(QAbstractItemView::CurrentChanged);
	ui.tableView->setTextElideMode(Qt::ElideMiddle);
	ui.tableView->setWordWrap(false);
	ui.tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
	ui.tableView->verticalHeader()->setDefaultSectionSize(50);

	installEventFilter(CreateShortcutFilter(this));

	const struct {
		QDialogButtonBox::StandardButton which;
		const char *name;
		const char *text;
	} buttons[] = {{QDialogButtonBox::Ok, "Ok", "Remux.Remux"},
		       {QDialogButtonBox::Reset, "Reset", "Remux.ClearFinished"},
		       {QDialogButtonBox::RestoreDefaults, "RestoreDefaults", "Remux.ClearAll"},
		       {QDialogButtonBox::Close, "Close", nullptr}};
	for (const auto &entry : buttons) {
		QPushButton *button = ui.buttonBox->button(entry.which);
		// button() finds the buttons by these names, so they must be set before its first use
		// below.
		button->setObjectName(QString::fromLatin1(entry.name));
		if (entry.text)
			button->setText(lookup_text(entry.text));
	}
	button("Ok")->setEnabled(false);
	button("RestoreDefaults")->setEnabled(false);
	button("Reset")->setEnabled(false);
	connect(button("Ok"), &QPushButton::clicked, this, &OBSRemux::beginRemux);
	connect(button("Reset"), &QPushButton::clicked, this, &OBSRemux::clearFinished);
	connect(button("RestoreDefaults"), &QPushButton::clicked, this, &OBSRemux::clearAll);
	connect(button("Close"), &QPushButton::clicked, this, &QWidget::close);

	worker->moveToThread(&remuxer);
	remuxer.start(QThread::InheritPriority);
	connect(&remuxer, &QThread::finished, worker, &QObject::deleteLater);
	connect(worker, &RemuxWorker::updateProgress, this, &OBSRemux::updateProgress);
	connect(worker, &RemuxWorker::remuxFinished, this, &OBSRemux::remuxFinished);
	// Queued, so that emitting returns at once and the slot runs in the worker's thread rather
	// than blocking the window.
	connect(this, &OBSRemux::remux, worker, &RemuxWorker::remux, Qt::QueuedConnection);
	connect(queueModel, &RemuxQueueModel::rowsInserted, this, &OBSRemux::rowCountChanged);
	connect(queueModel, &RemuxQueueModel::rowsRemoved, this, &OBSRemux::rowCountChanged);
	connect(queueModel, &RemuxQueueModel::targetRefused, this, [](const QString &, const QString &target) {
		VTOAlertView::warning(nullptr, lookup_text("Alert.Title"),
				      lookup_text("Remux.SameFile") + "\n\n" + QDir::toNativeSeparators(target));
	});

	// Waits for the event loop, then selects the first source cell, which opens its editor through
	// the edit trigger set above. In automatic mode the model has no rows and nothing is selected.
	QTimer::singleShot(0, this, [this] {
		if (queueModel && queueModel->rowCount() > 0)
			ui.tableView->setCurrentIndex(queueModel->index(0, RemuxQueueModel::SourceColumn));
	});
	if (QPushButton *open = ui.buttonBox->button(QDialogButtonBox::Open))
		open->hide();
}

OBSRemux::~OBSRemux()
{
	// An editor losing its focus as the widgets go still commits into the
	// queue: its rows must not reach this half-destroyed dialog.
	if (queueModel)
		disconnect(queueModel, nullptr, this, nullptr);
	// Nobody is left to answer: a running job is abandoned.
	if (worker) {
		std::lock_guard lock(worker->updateMutex);
		worker->working = false;
	}
	// The lock above is released by now; held through wait(), it would block the progress callback
	// for ever. quit() takes effect once a running remux returns, and the thread must have ended
	// before its QThread member is destroyed.
	remuxer.quit();
	remuxer.wait();
}

QPushButton *OBSRemux::button(const char *objectName) const
{
	return ui.buttonBox->findChild<QPushButton *>(QString::fromLatin1(objectName));
}

// Idle, the insertion row is part of the count: one row means an empty queue and two mean one
// entry. Both batch methods change the processing flag before this signal is sent, so the
// comparison fits the new state.
void OBSRemux::rowCountChanged(const QModelIndex &, int, int)
{
	// While a batch runs there is no insertion row.
	const bool entries = queueModel->rowCount() > (queueModel->isProcessing() ? 0 : 1);
	button("Ok")->setEnabled(entries);
	button("RestoreDefaults")->setEnabled(entries);
	button("Reset")->setEnabled(entries && queueModel->hasCompletedEntries());
}

void OBSRemux::updateProgress(float percent)
{
	// 37.56 percent sets the bar to 375 and the label to "37%". Both cut off the fraction instead
	// of rounding.
	const int value = std::clamp(static_cast<int>(percent * 10), 0, 1000);
	ui.progressBar->setValue(value);
	ui.progressSlider->setValue(value);
	ui.progressLabel->setText(QString::number(static_cast<int>(percent)) + "%");
}

void OBSRemux::remuxFinished(bool success)
{
	button("Ok")->setEnabled(true);
	queueModel->finishRunning(success);
	// Set only by runAutoRemux. Its job has no queue entry, so the result goes out by signal and
	// the window closes three seconds later, after a failure as well.
	if (autoRemux && !autoOutput.isEmpty()) {
		// The last progress report may have been dropped as too small a step, so the bar is filled
		// here.
		if (success)
			ui.progressBar->setValue(1000);
		emit autoRemuxDone(success, autoOutput);
		QTimer::singleShot(3000, this, &QWidget::close);
	}
	startNextEntry();
}

void OBSRemux::beginRemux()
{
	// The same button starts and stops, and its text changes with the state. The checks that
	// follow leave the queue unchanged, so returning from one of them needs no undoing.
	if (isWorking()) {
		stopRemux();
		return;
	}
	const QStringList same = queueModel->sameFileEntries();
	if (!same.isEmpty()) {
		VTOAlertView::warning(nullptr, lookup_text("Alert.Title"),
				      lookup_text("Remux.SameFile") + "\n\n" + same.join("\n"));
		return;
	}
	// Two entries writing one file would keep only the later result.
	const QStringList shared = queueModel->sharedTargets();
	if (!shared.isEmpty()) {
		VTOAlertView::warning(nullptr, lookup_text("Alert.Title"),
				      lookup_text("Remux.SameTarget") + "\n\n" + shared.join("\n"));
		return;
	}
	const QStringList existing = queueModel->existingTargets();
	if (!existing.isEmpty()) {
		const auto answer =
			VTOAlertView::warning(nullptr, lookup_text("Alert.Title"),
					      lookup_text("Remux.FileExists") + "\n\n" + existing.join("\n"),
					      QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok);
		if (answer != QDialogButtonBox::Ok)
			return;
	}

	// Turns the accepted entries into pending ones, and must come before startNextEntry, which
	// takes only those.
	queueModel->startBatch();
	ui.progressSlider->setVisible(!autoRemux);
	ui.progressLabel->setVisible(!autoRemux);
	ui.progressBar->setVisible(autoRemux);
	button("Ok")->setText(lookup_text("Remux.Stop"));
	setAcceptDrops(false);
	startNextEntry();
}

// Both the step from one entry to the next and the end of the batch: beginRemux calls it for the
// first entry and remuxFinished after each job. With nothing pending it restores the idle state of
// the model and the buttons.
void OBSRemux::startNextEntry()
{
	{
		std::lock_guard lock(worker->updateMutex);
		worker->resetProgress();
	}
	QString source;
	QString target;
	if (queueModel->takeNextPending(source, target)) {
		// Before the signal, or the worker could find the flag cleared and treat the request as
		// stopped.
		worker->working = true;
		emit remux(source, target);
		return;
	}

	queueModel->autoRemux = autoRemux;
	// Read before endBatch clears it. It keeps the closing message away when no batch was running.
	const bool wasProcessing = queueModel->isProcessing();
	queueModel->endBatch();
	if (!autoRemux && wasProcessing)
		VTOAlertView::information(
			nullptr, lookup_text("Alert.Title"),
			lookup_text(queueModel->hasFailedEntries() ? "Remux.FinishedError" : "Remux.Finished"));
	ui.progressSlider->hide();
	ui.progressLabel->hide();
	ui.progressBar->setVisible(autoRemux);
	button("Ok")->setText(lookup_text("Remux.Remux"));
	button("RestoreDefaults")->setEnabled(!queueModel->entries().isEmpty());
	button("Reset")->setEnabled(queueModel->hasCompletedEntries());
	setAcceptDrops(true);
}

// True when nothing runs or the user agrees to stop, false when the job should go on. A true
// answer does not mean that the job has ended: the worker notices the cleared flag at its next
// report, and the destructor waits for it.
bool OBSRemux::stopRemux()
{
	if (!worker || !worker->working)
		return true;
	// Held while the question is open, so the job pauses at its next progress report until there
	// is an answer.
	std::lock_guard lock(worker->updateMutex);
	const auto answer =
		VTOAlertView::critical(nullptr, lookup_text("Alert.Title"), lookup_text("Remux.ExitUnfinished"),
				       QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Cancel);
	if (answer != QDialogButtonBox::Ok)
		return false;
	worker->working = false;
	return true;
}

void OBSRemux::clearFinished()
{
	queueModel->removeCompleted();
}

void OBSRemux::clearAll()
{
	queueModel->removeAll();
}

void OBSRemux::closeEvent(QCloseEvent *event)
{
	if (!stopRemux()) {
		event->ignore();
		return;
	}
	VTODialogView::closeEvent(event);
}

void OBSRemux::reject()
{
	// The other way out of the dialog, which has to ask the same question as closeEvent.
	if (!stopRemux())
		return;
	VTODialogView::reject();
}

void OBSRemux::dragEnterEvent(QDragEnterEvent *event)
{
	if (event->mimeData()->hasUrls() && !isWorking() && !queueModel->isProcessing())
		event->accept();
	else
		event->ignore();
}

void OBSRemux::dropEvent(QDropEvent *event)
{
	// Checked again although dragEnterEvent has done so, because the state can change while the
	// drag hovers over the window.
	if (!event->mimeData()->hasUrls() || isWorking() || queueModel->isProcessing()) {
		event->ignore();
		return;
	}
	QStringList paths;
	for (const QUrl &url : event->mimeData()->urls()) {
		const QFileInfo info(url.toLocalFile());
		// Addresses that are not local files give an empty path and are skipped.
		if (url.toLocalFile().isEmpty())
			continue;
		if (info.isDir()) {
			remux_add_folder(info.absoluteFilePath(), paths);
		} else {
			// The canonical path resolves links but is empty for a file that does not exist. The
			// absolute path is used then, and the entry shows up as invalid.
			const QString canonical = info.canonicalFilePath();
			paths.append(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
		}
	}
	if (paths.isEmpty()) {
		VTOAlertView::warning(nullptr, lookup_text("Alert.Title"), lookup_text("Remux.NoFilesAdded"));
		event->acceptProposedAction();
		return;
	}
	if (!autoRemux) {
		// No batch is running here, so the last row is the insertion row and the paths are
		// appended in the order they were dropped.
		queueModel->setData(queueModel->index(queueModel->rowCount() - 1, RemuxQueueModel::SourceColumn), paths,
				    RemuxQueueModel::NewPathListRole);
	}
	event->acceptProposedAction();
}

void OBSRemux::runAutoRemux(const QString &source, const QString &target)
{
	// Goes straight to the worker, past the queue and its checks, so an existing target is
	// replaced without a question. Does nothing in the ordinary dialog or with an empty path.
	if (!autoRemux || source.isEmpty() || target.isEmpty())
		return;
	ui.progressLabel->hide();
	ui.progressSlider->hide();
	ui.progressBar->show();
	// Has to be known before the job starts, as remuxFinished uses it to recognise an automatic
	// run and to report the file.
	autoOutput = target;
	{
		std::lock_guard lock(worker->updateMutex);
		worker->resetProgress();
	}
	worker->working = true;
	emit remux(source, target);
}
