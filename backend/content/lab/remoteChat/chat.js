// The chat page: joins the studio's relay under a name, shows what the
// room and the live chat say, and sends to either. Quick phrases are the
// room's common terms, kept by the studio.
(function () {
  RemoteChat.translate(document);
  var $ = function (id) { return document.getElementById(id); };
  var me = { id: Math.random().toString(36).slice(2, 10), name: "" };
  var socket = null;
  var living = false;
  var terms = { phrases: [] };

  function status(key, cls) {
    var node = $("connection");
    node.textContent = RemoteChat.text(key);
    node.className = "connection " + (cls || "");
  }

  function add(kind, who, words, platform) {
    var item = document.createElement("li");
    item.className = kind;
    var name = document.createElement("b");
    name.textContent = who + (platform ? " · " + platform : "");
    var body = document.createElement("span");
    body.textContent = words;
    item.appendChild(name);
    item.appendChild(body);
    var list = $("messages");
    list.appendChild(item);
    while (list.children.length > 200) list.removeChild(list.firstChild);
    item.scrollIntoView({ block: "end" });
  }

  function send(type, data) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify({ type: type, data: data }));
  }

  function showPhrases() {
    var box = $("phrases");
    box.innerHTML = "";
    (terms.phrases || []).forEach(function (phrase) {
      var button = document.createElement("button");
      button.type = "button";
      button.textContent = phrase;
      button.addEventListener("click", function () { $("text").value = phrase; $("text").focus(); });
      box.appendChild(button);
    });
  }

  function setLive(on) {
    living = on;
    var node = $("live");
    node.textContent = RemoteChat.text(on ? "live" : "offline");
    node.className = "live " + (on ? "on" : "off");
  }

  var handlers = {
    storageData: function (data) { terms = data && Array.isArray(data.phrases) ? data : { phrases: [] }; showPhrases(); },
    liveStatus: function (data) { setLive(!!(data && data.isLiving)); },
    localUserData: function (users) {
      $("people").textContent = RemoteChat.text("people").replace("%1", (users || []).length);
    },
    localChatMessage: function (data) { add(data.id === me.id ? "mine" : "room", data.name || "?", data.message || ""); },
    veltoChatMessage: function (data) {
      data = data || {};
      add("live", data.nickname || data.userName || data.name || "", data.message || data.content || data.text || "",
        data.platform || "");
    }
  };

  function connect() {
    status("connecting");
    socket = new WebSocket(RemoteChat.relayUrl());
    socket.addEventListener("open", function () {
      status("connected", "ok");
      if (me.name) send("localUserAdd", { id: me.id, name: me.name });
    });
    socket.addEventListener("message", function (event) {
      var message;
      try { message = JSON.parse(event.data); } catch (e) { return; }
      var handle = handlers[message.type];
      if (handle) handle(message.data, message);
    });
    socket.addEventListener("close", function () { status("disconnected", "bad"); });
  }

  $("join").addEventListener("submit", function (event) {
    event.preventDefault();
    me.name = $("name").value.trim();
    if (!me.name) return;
    try { localStorage.setItem("remoteChatName", me.name); } catch (e) {}
    $("join").hidden = true;
    $("compose").hidden = false;
    send("localUserAdd", { id: me.id, name: me.name });
    $("text").focus();
  });

  $("compose").addEventListener("submit", function (event) {
    event.preventDefault();
    var words = $("text").value.trim();
    if (!words) return;
    if ($("target").value === "live") {
      if (!living) { add("note", "", RemoteChat.text("notLive")); return; }
      send("veltoChatMessageSend", { message: words, platform: "" });
    } else {
      send("localChatMessageSend", { id: me.id, name: me.name, message: words });
    }
    $("text").value = "";
  });

  $("keep").title = RemoteChat.text("keep");
  $("keep").addEventListener("click", function () {
    var words = $("text").value.trim();
    if (!words || terms.phrases.indexOf(words) >= 0) return;
    terms.phrases = terms.phrases.concat([words]).slice(-12);
    send("storageUpdate", terms);
  });

  try { $("name").value = localStorage.getItem("remoteChatName") || ""; } catch (e) {}
  connect();
})();
