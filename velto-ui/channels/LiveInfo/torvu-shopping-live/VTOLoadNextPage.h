#pragma once
// Fires once when the user scrolls a paged list near its end; its owner makes
// a new one for each further page.

#include <QMetaObject>
#include <QObject>

class QScrollArea;
class QScrollBar;

class VTOLoadNextPage : public QObject {
	Q_OBJECT
public:
	explicit VTOLoadNextPage(QScrollArea *scrollArea);
	~VTOLoadNextPage() override;

	static void createLoadNextPage(VTOLoadNextPage *&object, QScrollArea *scrollArea);
	static void deleteObject(VTOLoadNextPage *&object);

signals:
	void loadNextPage();

private:
	void onScrollValueChanged(int value);

	QScrollBar *m_scrollBar = nullptr;
	QMetaObject::Connection m_valueConnection;
	int m_threshold = 15;
	bool m_loadRequested = false;
};
