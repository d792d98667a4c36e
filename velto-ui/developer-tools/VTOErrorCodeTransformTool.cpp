#include "VTOErrorCodeTransformTool.h"

#include "app-access.hpp"
#include "obs-app.hpp"

#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>
#include <libwidgetkit/named-widget.hpp>

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <libbasekit/basekit-process.h>

namespace {

constexpr const char *k_section = "ErrorCodeTransform";
constexpr int k_default_output_wait_ms = 30000;

QString setting(const char *key)
{
	config_t *config = global_config();
	const char *value = config ? config_get_string(config, k_section, key) : nullptr;
	return value ? QString::fromUtf8(value) : QString();
}

void store_setting(const char *key, const QString &value)
{
	if (config_t *config = global_config())
		config_set_string(config, k_section, key, value.toUtf8().constData());
}

using vto::ui::named;

} // namespace

VTOErrorCodeTransformTool::VTOErrorCodeTransformTool(QWidget *owner) : VTOToolView(owner)
{
	// Developers' texts, shown as written.
	QWidget *form = content();
	auto *verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	auto *grid = new QGridLayout;
	grid->setObjectName(QStringLiteral("gridLayout"));
	grid->setColumnStretch(1, 1);
	auto *inputLabel = named<QLabel>(form, "label");
	inputLabel->setText(QStringLiteral("input excel"));
	m_inputBox = named<QPlainTextEdit>(form, "plainTextEdit");
	auto *inputBrowse = named<QPushButton>(form, "pushButton");
	inputBrowse->setText(QStringLiteral("select file"));
	auto *outputLabel = named<QLabel>(form, "label_2");
	outputLabel->setText(QStringLiteral("output json"));
	m_outputBox = named<QPlainTextEdit>(form, "plainTextEdit_2");
	auto *outputBrowse = named<QPushButton>(form, "pushButton_file");
	outputBrowse->setText(QStringLiteral("select file"));
	auto *defaultButton = named<QPushButton>(form, "pushButton_default");
	defaultButton->setText(QStringLiteral("Set Default Ouput"));
	auto *startButton = named<QPushButton>(form, "pushButton_start");
	startButton->setText(QStringLiteral("Start Transform"));
	grid->addWidget(inputLabel, 1, 0);
	grid->addWidget(m_inputBox, 1, 1);
	grid->addWidget(inputBrowse, 1, 2);
	grid->addWidget(outputLabel, 2, 0);
	grid->addWidget(m_outputBox, 2, 1);
	grid->addWidget(outputBrowse, 2, 2);
	grid->addWidget(defaultButton, 3, 2);
	grid->addWidget(startButton, 4, 2);
	verticalLayout->addLayout(grid);
	auto *clearButton = named<QPushButton>(form, "pushButton_clear");
	clearButton->setText(QStringLiteral("clear logs"));
	verticalLayout->addWidget(clearButton, 0, Qt::AlignLeft);
	m_log = named<QTextEdit>(form, "textEdit");
	verticalLayout->addWidget(m_log, 1);

	setStyleSheet(QStringLiteral("QPlainTextEdit { min-height:  60px; max-height: 60px;}; QTextEdit { "
				     "background-color: #222;};"));
	initSize(1200, 680);
	setWindowTitle(QStringLiteral("Error Code Transform Tool"));

	m_defaultOutputPath = vto::rsm::getItemPath(QStringLiteral("library"), QStringLiteral("library_Policy_PC"),
						    QStringLiteral("Library_Policy_PC/errorCode.json"));
	m_outputBox->setPlaceholderText(QStringLiteral("eg: %1").arg(m_defaultOutputPath));
	m_inputBox->setPlaceholderText(QStringLiteral("eg:  %1").arg(
		QDir::homePath() + QStringLiteral("/Downloads/VeltoCast_ErrorCode (39).xlsx")));
	m_log->setPlaceholderText(
		QStringLiteral(
			"This tool can convert the Error Code Excel file downloaded from TDriver into a JSON file that "
			"can be used by Velto.\nIf the input file path is: \n%1, \nVELTO will re-load the new JSON "
			"file immediately after the conversion is successful.")
			.arg(m_defaultOutputPath));
	m_inputBox->setPlainText(setting("InputFile"));
	m_outputBox->setPlainText(setting("OutputFile"));
	if (m_outputBox->toPlainText().trimmed().isEmpty())
		m_outputBox->setPlainText(m_defaultOutputPath);

	connect(inputBrowse, &QPushButton::clicked, this,
		[this] { browse(m_inputBox, "InputFile", QStringLiteral("Excel Files (*.xlsx)")); });
	connect(outputBrowse, &QPushButton::clicked, this,
		[this] { browse(m_outputBox, "OutputFile", QStringLiteral("JSON Files (*.json)")); });
	connect(defaultButton, &QPushButton::clicked, this, [this] { m_outputBox->setPlainText(m_defaultOutputPath); });
	connect(clearButton, &QPushButton::clicked, m_log, &QTextEdit::clear);
	connect(startButton, &QPushButton::clicked, this, &VTOErrorCodeTransformTool::startTransform);
}

VTOErrorCodeTransformTool::~VTOErrorCodeTransformTool() = default;

int VTOErrorCodeTransformTool::outputWait()
{
	config_t *config = global_config();
	const int64_t wait = config ? config_get_int(config, k_section, "OutputWaitMs") : 0;
	return wait > 0 ? int(wait) : k_default_output_wait_ms;
}

void VTOErrorCodeTransformTool::appendLog(const QString &text)
{
	m_log->textCursor().insertText(text);
}

void VTOErrorCodeTransformTool::browse(QPlainTextEdit *box, const char *settingKey, const QString &filter)
{
	QString start = box->toPlainText().trimmed();
	if (start.isEmpty())
		start = setting(settingKey).trimmed();
	const QString file =
		QFileDialog::getOpenFileName(this, tr("Browse"), QFileInfo(start).absoluteDir().path(), filter);
	if (!file.isEmpty())
		box->setPlainText(file);
}

void VTOErrorCodeTransformTool::startTransform()
{
	const QString input = m_inputBox->toPlainText().trimmed();
	QString output = m_outputBox->toPlainText().trimmed();
	if (!QFileInfo(input).isFile() || !input.endsWith(QLatin1String(".xlsx"))) {
		appendLog(QStringLiteral("\ninput file must exists. and end with .xlsx"));
		return;
	}
	if (output.isEmpty())
		output = m_defaultOutputPath;
	if (QFileInfo(output).isDir())
		output += QStringLiteral("/errorCode.json");

	const QString workingDir = QFileInfo(vto::rsm::getDataPath(QString())).absoluteFilePath();
	// Debian names its interpreter python3 only.
	const QString program = QStringLiteral("python3");
	QProcess process;
	process.setWorkingDirectory(workingDir);
	process.setStandardErrorFile(QProcess::nullDevice());
	vto_process_close_inherited_fds(process);
	process.start(program, {QStringLiteral("errorExcel2Json.py"), QStringLiteral("-o"), output,
				QStringLiteral("-i"), input, QStringLiteral("--fromui")});
	qDebug().noquote() << QStringLiteral("cmd: ") +
				      QStringLiteral("cd %1 && %2 errorExcel2Json.py -o \"%3\" -i \"%4\" --fromui")
					      .arg(workingDir, program, output, input);

	const int wait = outputWait();
	const auto readLines = [&] {
		while (process.canReadLine())
			appendLog(QStringLiteral("\n") + QString::fromUtf8(process.readLine().trimmed()));
	};
	if (process.waitForStarted(wait)) {
		while (process.waitForReadyRead(wait))
			readLines();
		readLines();
		if (!process.atEnd())
			appendLog(QStringLiteral("\n") + QString::fromUtf8(process.readAll().trimmed()));
	}
	// A script that never started, or that still runs after its wait, did
	// not convert anything, whatever exit code the process object holds.
	bool finished = process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart;
	if (process.state() != QProcess::NotRunning) {
		process.kill();
		process.waitForFinished(wait);
		finished = false;
	}
	const int exitCode = process.exitCode();
	const bool succeeded = finished && process.exitStatus() == QProcess::NormalExit && exitCode == 0;
	appendLog(QStringLiteral("\nexitCode: %1").arg(exitCode));
	appendLog(QStringLiteral("\ndone: %1").arg(succeeded ? QStringLiteral("succeed") : QStringLiteral("failed")));
	if (!succeeded)
		return;
	store_setting("InputFile", input);
	store_setting("OutputFile", output);
	if (output == m_defaultOutputPath) {
		VTOErrorHandler::instance()->loadJson();
		appendLog(QStringLiteral("\nError Code Json Re-Load succeed!"));
	}
	appendLog(QStringLiteral("\n---------\n"));
}
