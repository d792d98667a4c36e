#pragma once
// Lists the requests the studio's HTTP client finishes, of every id or of
// one, and shows a chosen one's overview, headers and bodies, with their
// secrets masked.

#include "VTOToolView.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <mutex>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QTreeWidget;

namespace vto::http {
class Reply;
class Request;
} // namespace vto::http

class VTONetworkMonitorTool : public VTOToolView<VTONetworkMonitorTool, 0> {
	Q_OBJECT

public:
	// One finished request, copied on the network thread and never changed.
	struct Request {
		QUrl url;
		QString method;
		QString id;
		QString host;
		QString path;
		QString status;
		QDateTime startTime;
		QDateTime endTime;
		int statusCode = 0;
		QNetworkReply::NetworkError error = QNetworkReply::NoError;
		qint64 downloadSize = 0;
		QString errors;
		QString downloadFile;
		QString requestContentType;
		QMap<QByteArray, QByteArray> requestHeaders;
		QByteArray requestBody;
		QString replyContentType;
		QMap<QByteArray, QByteArray> replyHeaders;
		QByteArray replyData;

		static std::shared_ptr<Request> from(const vto::http::Request &request, const vto::http::Reply &reply);
	};

	explicit VTONetworkMonitorTool(QWidget *owner = nullptr);
	~VTONetworkMonitorTool() override;

	bool isMonitoring() const { return m_monitoring; }
	int requestCount() const { return int(m_requests.size()); }
	// Adds a finished request as the callback does; UI thread.
	void appendRequest(const std::shared_ptr<Request> &request);

private slots:
	void on_clearButton_clicked();
	void on_startStopButton_clicked();
	void on_requests_currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
	void on_filter_textChanged(const QString &text);
	void on_requestID_currentTextChanged(const QString &text);
	void onRequestsScrolled(int value);

private:
	void start(const QString &id, const QString &filter);
	void stop();
	void addRequestRow(const std::shared_ptr<Request> &request);
	void clearViews();
	void flushInbox();

	bool m_scrollGuard = true;
	bool m_followBottom = true;
	bool m_monitoring = false;
	QString m_requestId;
	QString m_filter;
	QList<std::shared_ptr<Request>> m_requests;
	// Finished requests on their way from the network thread.
	struct Inbox {
		std::mutex mutex;
		QList<std::shared_ptr<Request>> pending;
		bool posted = false;
	};
	std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
	QTimer m_flushTimer;

	QTableWidget *m_table = nullptr;
	QComboBox *m_requestIdBox = nullptr;
	QLineEdit *m_filterEdit = nullptr;
	QPushButton *m_startStop = nullptr;
	QTextEdit *m_overview = nullptr;
	QTableWidget *m_requestHeaders = nullptr;
	QTextEdit *m_requestBodyText = nullptr;
	QTreeWidget *m_requestBodyJson = nullptr;
	QTableWidget *m_replyHeaders = nullptr;
	QTextEdit *m_replyBodyText = nullptr;
	QTreeWidget *m_replyBodyJson = nullptr;
};
