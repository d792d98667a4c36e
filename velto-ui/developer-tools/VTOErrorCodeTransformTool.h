#pragma once
// Turns the error-code workbook into the JSON table the error handler reads,
// through the developers' conversion script, and reloads the table when the
// result went to the studio's own error-code file.

#include "VTOToolView.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTextEdit;

class VTOErrorCodeTransformTool : public VTOToolView<VTOErrorCodeTransformTool, 0> {
	Q_OBJECT

public:
	explicit VTOErrorCodeTransformTool(QWidget *owner = nullptr);
	~VTOErrorCodeTransformTool() override;

	QString defaultOutputPath() const { return m_defaultOutputPath; }

public slots:
	void startTransform();

private:
	void appendLog(const QString &text);
	void browse(QPlainTextEdit *box, const char *settingKey, const QString &filter);
	// How long a run waits for the script's next output, in ms.
	static int outputWait();

	QPlainTextEdit *m_inputBox = nullptr;
	QPlainTextEdit *m_outputBox = nullptr;
	QTextEdit *m_log = nullptr;
	QString m_defaultOutputPath;
};
