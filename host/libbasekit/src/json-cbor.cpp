#include "libbasekit/json-cbor.h"

#include "libbasekit/secret-file.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QFile>

bool vto_json_from_cbor(QJsonObject &out, const QByteArray &data)
{
	out = QJsonObject();
	QCborStreamReader reader(data);
	const QCborValue value = QCborValue::fromCbor(reader);
	if (reader.lastError() != QCborError::NoError || !value.isMap())
		return false;
	// Bytes after the map mean the file is not what a writer of ours made.
	if (reader.currentOffset() != data.size())
		return false;
	out = value.toMap().toJsonObject();
	return true;
}

QByteArray vto_json_to_cbor(const QJsonObject &object)
{
	return QCborValue(QCborMap::fromJsonObject(object)).toCbor();
}

bool vto_read_json_cbor(QJsonObject &out, const QString &path)
{
	out = QJsonObject();
	QFile file(path);
	if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
		return false;
	return vto_json_from_cbor(out, file.readAll());
}

bool vto_write_json_cbor(const QString &path, const QJsonObject &object)
{
	return vto_write_secret_file(path, vto_json_to_cbor(object));
}
