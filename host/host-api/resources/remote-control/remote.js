// The studio's remote: one WebSocket to the studio that opened this page.
(function () {
	"use strict";
	const query = new URLSearchParams(location.search);
	const token = query.get("token") || "";
	let session = query.get("session") || (token ? "" : sessionStorage.getItem("veltocast-session") || "");
	const $ = (id) => document.getElementById(id);
	let socket = null;
	let status = null;
	let retries = 0;

	function deviceName() {
		const ua = navigator.userAgent;
		const inside = /\(([^)]*)\)/.exec(ua);
		if (/iPhone/.test(ua)) return "iPhone";
		if (/iPad/.test(ua)) return "iPad";
		if (inside && /Android/.test(inside[1])) {
			const parts = inside[1].split(";").map((s) => s.trim());
			const model = parts.find((p) => p && !/^(Linux|Android|U|wv|K)\b/.test(p));
			return model || "Android phone";
		}
		if (/Windows/.test(ua)) return "Windows PC";
		if (/Macintosh/.test(ua)) return "Mac";
		if (/X11|Linux/.test(ua)) return "Linux computer";
		return "Browser";
	}

	function setState(text, error) {
		$("state").textContent = text;
		$("state").className = error ? "state error" : "state";
	}

	function send(message) {
		if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
	}

	function clock(seconds) {
		const s = Math.max(0, seconds | 0);
		const pad = (n) => String(n).padStart(2, "0");
		return pad(Math.floor(s / 3600)) + ":" + pad(Math.floor(s / 60) % 60) + ":" + pad(s % 60);
	}

	function render() {
		if (!status) return;
		$("panel").hidden = false;
		$("live").textContent = status.live ? "End live" : "Go live";
		$("live").classList.toggle("on", status.live);
		$("record").textContent = status.recording ? "Stop recording" : "Record";
		$("record").classList.toggle("on", status.recording);
		$("liveTime").textContent = status.live ? clock(status.liveSeconds) : "--:--:--";
		$("recordTime").textContent = status.recording ? clock(status.recordSeconds) : "--:--:--";
		const h = status.health || {};
		$("health").textContent = status.live
			? h.kbps + " kb/s, " + h.dropped + " of " + h.frames + " frames dropped" +
			  (h.reconnecting ? ", reconnecting" : "") + (h.congestion > 0.5 ? ", congested" : "")
			: "not live";

		const scenes = $("scenes");
		scenes.replaceChildren();
		for (const scene of status.scenes) {
			const button = document.createElement("button");
			button.type = "button";
			button.textContent = scene.name;
			if (scene.uuid === status.scene) button.className = "current";
			button.onclick = () => send({ op: "scene", uuid: scene.uuid });
			scenes.appendChild(button);
		}
		const sources = $("sources");
		sources.replaceChildren();
		if (!status.sources.length) {
			const none = document.createElement("p");
			none.className = "empty";
			none.textContent = "No audio sources on program.";
			sources.appendChild(none);
		}
		for (const source of status.sources) {
			const row = document.createElement("div");
			row.className = "source";
			const name = document.createElement("span");
			name.textContent = source.name;
			const button = document.createElement("button");
			button.type = "button";
			button.textContent = source.muted ? "Unmute" : "Mute";
			if (source.muted) button.className = "muted";
			button.onclick = () => send({ op: "mute", uuid: source.uuid, muted: !source.muted });
			row.append(name, button);
			sources.appendChild(row);
		}
	}

	function connect() {
		const credential = session ? "session=" + encodeURIComponent(session)
			: "token=" + encodeURIComponent(token) + "&name=" + encodeURIComponent(deviceName());
		if (!session && !token) {
			setState("Scan the code in the studio's Remote control panel.", true);
			return;
		}
		socket = new WebSocket("ws://" + location.host + "/ws?" + credential);
		let opened = false;
		socket.onopen = () => { opened = true; };
		socket.onmessage = (event) => {
			const message = JSON.parse(event.data);
			if (message.op === "paired") {
				session = message.session;
				sessionStorage.setItem("veltocast-session", session);
				// The one-time code is spent: a reload resumes the session instead.
				history.replaceState(null, "", "/?session=" + encodeURIComponent(session));
				retries = 0;
				setState("Connected to the studio");
			} else if (message.op === "status") {
				status = message;
				render();
			} else if (message.op === "error") {
				setState(message.error, true);
			}
		};
		socket.onclose = (event) => {
			socket = null;
			if (!opened && retries === 0) {
				// Refused before it opened: a used or expired code, an ended
				// session, or every device slot taken. Trying again changes nothing.
				session = "";
				sessionStorage.removeItem("veltocast-session");
				setState("The studio did not take this phone. Scan the code in its Remote control panel again.", true);
				return;
			}
			if (event.code === 1000 || event.code === 1008 || retries >= 5) {
				setState(event.reason ? "Disconnected: " + event.reason : "Disconnected from the studio", true);
				return;
			}
			retries++;
			setState("Reconnecting…", true);
			if (session) setTimeout(connect, 1000 * retries);
		};
	}

	$("live").onclick = () => send({ op: "stream", start: !(status && status.live) });
	$("record").onclick = () => send({ op: "record", start: !(status && status.recording) });
	connect();
})();
