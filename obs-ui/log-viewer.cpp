/*
 * Loads the whole journal once, while the dialog is being built: loadLog passes each raw line
 * through log_record_append and puts the collected text into the view in one go. Lines added
 * afterwards come in through AddLine, which appends below what is there. The startup checkbox and
 * the window geometry live in the "LogViewer" section of the global config, read in the
 * constructor and written on a click and in the destructor.
 */
#include "log-viewer.hpp"

#include "log-files.hpp"
#include "obs-app.hpp"
#include "ui_OBSLogViewer.h"

#include <util/config-file.h>

#include <QDesktopServices>
#include <QFile>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>

// A QPointer turns null by itself when the dialog is destroyed, so a closed viewer leaves no
// dangling pointer here.
QPointer<OBSLogViewer> obsLogViewer;

namespace {

config_t *log_viewer_config()
{
	return App() ? App()->GlobalConfig() : nullptr;
}

} // namespace

OBSLogViewer::OBSLogViewer(QWidget *parent) : QDialog(parent), ui(new Ui::OBSLogViewer)
{
	ui->setupUi(this);
	// The maximize hint alone leaves the type unset: an ordinary top-level
	// window with every title-bar button.
	setWindowFlags(Qt::WindowMaximizeButtonHint);
	// Closing deletes the dialog, and that runs the destructor which saves the geometry. The
	// dialog must therefore be created with new, not on the stack.
	setAttribute(Qt::WA_DeleteOnClose);

	if (config_t *config = log_viewer_config()) {
		ui->showStartup->setChecked(config_get_bool(config, "LogViewer", "ShowLogStartup"));
		const char *geometry = config_get_string(config, "LogViewer", "geometry");
		// The binary geometry is kept as base64 because the config holds text. With nothing
		// stored, the size from setupUi stays.
		if (geometry && *geometry)
			restoreGeometry(QByteArray::fromBase64(QByteArray(geometry)));
	}
	loadLog();
	obsLogViewer = this;
}

OBSLogViewer::~OBSLogViewer()
{
	if (config_t *config = log_viewer_config())
		config_set_string(config, "LogViewer", "geometry", saveGeometry().toBase64().constData());
}

QString OBSLogViewer::logFilePath()
{
	return QString::fromStdString(log_file_path(k_log_folder, current_log_file_name()));
}

void OBSLogViewer::loadLog()
{
	QFile file(logFilePath());
	if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly)) {
		const QByteArray data = file.readAll();
		file.close();
		QByteArray shown;
		shown.reserve(data.size());
		qsizetype start = 0;
		// For "a\r\nb" the first pass finds end 2, steps last back to 1 and appends "a"; start
		// becomes 3, no newline follows, so end is the size, 4, and "b" is appended. The view
		// receives "a\nb\n".
		while (start < data.size()) {
			qsizetype end = data.indexOf('\n', start);
			if (end < 0)
				end = data.size();
			qsizetype last = end;
			if (last > start && data[last - 1] == '\r')
				last--;
			log_record_append(QByteArrayView(data.constData() + start, last - start), shown);
			shown += '\n';
			start = end + 1;
		}
		const QString text = QString::fromUtf8(shown);
		// Plain text: markup in a record shows as it is. The view is empty
		// here, so the whole text goes in at once, the fastest way in.
		ui->textArea->setPlainText(text);
	}
	QScrollBar *scroll = ui->textArea->verticalScrollBar();
	scroll->setValue(scroll->maximum());
}

void OBSLogViewer::AddLine(int type, const QString &text)
{
	// insertHtml would read a '<' or '&' in the message as markup, so the text is escaped before
	// it is wrapped in the colour tag.
	const QString escaped = text.toHtmlEscaped();
	QString html;
	if (type == 100)
		html = QStringLiteral("<font color=\"#c00000\">%1</font>").arg(escaped);
	else if (type == 200)
		html = QStringLiteral("<font color=\"#c08000\">%1</font>").arg(escaped);
	else
		html = QStringLiteral("<font>%1</font>").arg(escaped);

	QScrollBar *scroll = ui->textArea->verticalScrollBar();
	// Taken before the insertion, which raises the maximum. A reader who has scrolled 10 or more
	// units up keeps their place; otherwise the view follows the new line.
	const bool atEnd = scroll->maximum() - scroll->value() < 10;
	if (atEnd)
		scroll->setValue(scroll->maximum());
	QTextCursor cursor(ui->textArea->document());
	cursor.movePosition(QTextCursor::End);
	cursor.beginEditBlock();
	cursor.insertHtml(html);
	cursor.insertBlock();
	cursor.endEditBlock();
	if (atEnd)
		scroll->setValue(scroll->maximum());
}

void OBSLogViewer::on_openButton_clicked()
{
	const QString path = logFilePath();
	if (path.isEmpty())
		return;
	QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void OBSLogViewer::on_showStartup_clicked(bool checked)
{
	if (config_t *config = log_viewer_config())
		config_set_bool(config, "LogViewer", "ShowLogStartup", checked);
}
