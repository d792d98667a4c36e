#pragma once
// Makes the studio's HTTP client answer chosen requests with a reply set in
// this window, for trying how the studio copes with answers a server would
// rarely give.

#include "VTOToolView.h"

#include <libwebfetch/reply-hook.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class VTOComboBox;

class VTONetworkHookTool : public VTOToolView<VTONetworkHookTool, 0> {
	Q_OBJECT

public:
	// What a hook answers; written as a whole at each Hook.
	struct Settings {
		QString pathFilter;
		int delay = 0;
		int statusCode = 200;
		int status = 1;
		int networkError = 0;
		QString contentType;
		std::map<QByteArray, QByteArray> headers;
		std::optional<QByteArray> textData;
		std::optional<QString> replyFile;
	};
	// Shared with the hooks libwebfetch holds, which outlive the window and
	// are read on the network thread.
	struct State {
		std::mutex mutex;
		bool alive = true;
		std::shared_ptr<const Settings> settings = std::make_shared<Settings>();
		// Null once the window is gone.
		std::shared_ptr<const Settings> current()
		{
			std::lock_guard lock(mutex);
			return alive ? settings : nullptr;
		}
	};

	explicit VTONetworkHookTool(QWidget *owner = nullptr);
	~VTONetworkHookTool() override;

	QString hookedRequestId() const { return m_hookedRequestId; }

private slots:
	void on_browseButton_clicked();
	void on_hookButton_clicked();
	void on_unhookButton_clicked();
	void on_closeButton_clicked();

private:
	QString m_hookedRequestId;
	// The header map is kept across Hook presses: a name keeps its first value.
	std::map<QByteArray, QByteArray> m_headers;
	std::optional<QString> m_replyFile;
	std::shared_ptr<State> m_state = std::make_shared<State>();

	VTOComboBox *m_requestId = nullptr;
	QLineEdit *m_path = nullptr;
	QSpinBox *m_delay = nullptr;
	VTOComboBox *m_status = nullptr;
	QSpinBox *m_statusCode = nullptr;
	VTOComboBox *m_qtError = nullptr;
	VTOComboBox *m_contentType = nullptr;
	QTextEdit *m_otherHeaders = nullptr;
	QTextEdit *m_text = nullptr;
	QLineEdit *m_filePath = nullptr;
	QPushButton *m_hookButton = nullptr;
	QPushButton *m_unhookButton = nullptr;
};
