// The page of Quelmor's display: it draws the program's menu bar, windows, dialogs,
// prompts and pictures from the state the program sends, and sends back the user's
// clicks, keys and menu choices, which the program takes as events. Nothing is
// decided here: every change is the program's, shown when its next state arrives.
"use strict";

const token = document.body.dataset.token;
const menubar = document.getElementById("menubar");
const desk = document.getElementById("desk");
const veil = document.getElementById("veil");
const promptBox = document.getElementById("prompt");
const statusLine = document.getElementById("status");
const TITLE_HEIGHT = 18;
const ROW_HEIGHT = 16;   // a list box's rows, as the program lays them out

let socket = null;
let state = { menus: [], windows: [] };
const texts = new Map();     // window id: its last text
const pictures = new Map();  // window id: { url, origin } of its picture
const scrolled = new Map();  // window id: the first line the program last showed
const shown = new Map();     // window id: its element
let openMenu = null;
let askedSeq = 0;

function send(...fields) {
  if (socket && socket.readyState === WebSocket.OPEN)
    socket.send(token + "\n" + fields.map((f) => String(f).replace(/\t/g, " ")).join("\t"));
}

function connect() {
  socket = new WebSocket(`ws://${location.host}/ws?t=${token}`);
  socket.onopen = () => {
    statusLine.textContent = "";
    send("hello");
  };
  socket.onmessage = (e) => take(JSON.parse(e.data));
  socket.onclose = () => {
    statusLine.textContent = "not connected: is Quelmor still running?";
    setTimeout(connect, 1000);
  };
}

function take(m) {
  if (m.type === "state") {
    state = m;
    drawMenus();
    drawWindows();
  } else if (m.type === "picture") {
    pictures.set(m.id, { url: "data:image/png;base64," + m.png, origin: m.origin });
    const el = shown.get(m.id);
    const win = state.windows.find((w) => w.id === m.id);
    if (el && win) drawPicture(el, win);
  } else if (m.type === "prompt") {
    ask(m);
  }
}

// The menu bar: a click on a title opens its menu, a click on an enabled item
// chooses it; the program says what is enabled and checked.
function drawMenus() {
  const openId = openMenu;
  menubar.replaceChildren();
  for (const menu of state.menus) {
    const title = document.createElement("div");
    title.className = "menu" + (menu.enabled ? "" : " disabled") + (menu.id === openId ? " open" : "");
    title.dataset.menu = menu.title;
    title.textContent = menu.title;
    const list = document.createElement("ul");
    menu.items.forEach((item, k) => {
      const li = document.createElement("li");
      if (item.sep) {
        li.className = "sep";
      } else {
        li.className = (item.enabled && menu.enabled ? "" : "disabled") + (item.checked ? " checked" : "");
        li.setAttribute("role", "menuitem");
        const text = document.createElement("span");
        text.textContent = item.text;
        li.append(text);
        if (item.key) {
          const key = document.createElement("span");
          key.className = "key";
          key.textContent = "Ctrl+" + item.key;
          li.append(key);
        }
        li.addEventListener("click", (e) => {
          e.stopPropagation();
          if (!item.enabled || !menu.enabled) return;
          openMenu = null;
          title.classList.remove("open");
          send("menu", menu.id, k + 1);
        });
      }
      list.append(li);
    });
    title.append(list);
    title.addEventListener("click", () => {
      openMenu = openMenu === menu.id ? null : menu.id;
      for (const t of menubar.children) t.classList.remove("open");
      if (openMenu !== null) title.classList.add("open");
    });
    menubar.append(title);
  }
}

document.addEventListener("click", (e) => {
  if (!menubar.contains(e.target) && openMenu !== null) {
    openMenu = null;
    for (const t of menubar.children) t.classList.remove("open");
  }
});

// The keys of a text window go to the program as key-downs; the text and the
// selection come back with its next state.
const KEYS = { Backspace: 8, Tab: 9, Enter: 13, Escape: 27, ArrowLeft: 28, ArrowRight: 29, ArrowUp: 30,
  ArrowDown: 31, Delete: 127 };

function modifiers(e) {
  return (e.ctrlKey || e.metaKey ? 0x100 : 0) | (e.shiftKey ? 0x200 : 0) | (e.altKey ? 0x800 : 0);
}

function keyCode(e) {
  if (e.key in KEYS) return KEYS[e.key];
  if (e.key.length === 1 || [...e.key].length === 1) return e.key.codePointAt(0);
  return -1;
}

function makeWindow(win) {
  const el = document.createElement("section");
  el.className = "win";
  el.dataset.id = win.id;
  const bar = document.createElement("div");
  bar.className = "title";
  const name = document.createElement("span");
  const close = document.createElement("button");
  close.textContent = "×";
  close.title = "Close";
  close.addEventListener("click", (e) => {
    e.stopPropagation();
    send("close", win.id);
  });
  bar.append(name, close);
  // The title bar brings the window forward; dragged, it moves the window, as the
  // program's own drag does: the page follows the mouse, the program says where it is.
  bar.addEventListener("mousedown", (e) => {
    send("front", win.id);
    if (e.target === close) return;
    follow(e, el, shift(el, "top", "left"), (dv, dh) => send("drag", win.id, dv, dh));
  });
  const body = document.createElement("div");
  body.className = "body";
  const grow = document.createElement("div");
  grow.className = "grow";
  grow.title = "Size";
  grow.addEventListener("mousedown", (e) => {
    e.stopPropagation();
    send("front", win.id);
    follow(e, el, shift(el, "height", "width"), (dv, dh) => send("grow", win.id, dv, dh));
  });
  el.append(bar, body, grow);
  desk.append(el);
  return el;
}

// What moves the two sides of el's box named (its place or its size) by a drag's steps.
function shift(el, vertical, horizontal) {
  return (dv, dh) => {
    el.style[vertical] = `${parseFloat(el.style[vertical]) + dv}px`;
    el.style[horizontal] = `${parseFloat(el.style[horizontal]) + dh}px`;
  };
}

// A press that the mouse drags: moved(dv, dh) as it goes, done(dv, dh) with the whole
// move once it is released somewhere else.
function follow(e, el, moved, done) {
  e.preventDefault();
  let [v, h] = [e.clientY, e.clientX];
  const [v0, h0] = [v, h];
  el.classList.add("dragged");
  const move = (m) => {
    moved(m.clientY - v, m.clientX - h);
    [v, h] = [m.clientY, m.clientX];
  };
  const up = (m) => {
    document.removeEventListener("mousemove", move);
    document.removeEventListener("mouseup", up);
    el.classList.remove("dragged");
    const [dv, dh] = [Math.round(m.clientY - v0), Math.round(m.clientX - h0)];
    if (dv !== 0 || dh !== 0) done(dv, dh);
  };
  document.addEventListener("mousemove", move);
  document.addEventListener("mouseup", up);
}

function drawText(el, win) {
  const body = el.querySelector(".body");
  let area = body.querySelector("textarea");
  if (!area) {
    area = document.createElement("textarea");
    area.spellcheck = false;
    area.setAttribute("aria-label", win.title);
    area.addEventListener("keydown", (e) => {
      const code = keyCode(e);
      if (code < 0) return;
      e.preventDefault();
      send("key", win.id, code, modifiers(e));
    });
    // A click or a drag places the caret: the program is told where.
    const tellSelection = () => send("select", win.id, area.selectionStart, area.selectionEnd);
    area.addEventListener("mouseup", tellSelection);
    // The browser's paste is the program's Paste of that text.
    area.addEventListener("paste", (e) => {
      e.preventDefault();
      // The text goes last, its tabs kept.
      const text = e.clipboardData.getData("text/plain");
      if (text !== "" && socket && socket.readyState === WebSocket.OPEN)
        socket.send(`${token}\npaste\t${win.id}\t${text}`);
    });
    // Scrolled on the page, the text's scroll bar follows to the first line shown.
    let pending = null;
    area.addEventListener("scroll", () => {
      clearTimeout(pending);
      pending = setTimeout(() => {
        const line = Math.round(area.scrollTop / lineHeight(area));
        if (line !== scrolled.get(win.id)) {
          scrolled.set(win.id, line);
          send("scroll", win.id, line);
        }
      }, 100);
    });
    area.addEventListener("drop", (e) => e.preventDefault());
    area.addEventListener("focus", () => {
      if (!el.classList.contains("active")) send("front", win.id);
    });
    body.append(area);
  }
  area.readOnly = !win.editable;
  if (win.text !== undefined) texts.set(win.id, win.text);
  const text = texts.get(win.id) ?? "";
  if (area.value !== text) area.value = text;
  if (area.selectionStart !== win.sel[0] || area.selectionEnd !== win.sel[1])
    area.setSelectionRange(win.sel[0], win.sel[1]);
  // The program scrolled its text (to a selection found, to the end): the page follows.
  if (win.scroll && win.scroll[0] !== scrolled.get(win.id)) {
    scrolled.set(win.id, win.scroll[0]);
    area.scrollTop = win.scroll[0] * lineHeight(area);
  }
}

function lineHeight(area) {
  return parseFloat(getComputedStyle(area).lineHeight) || 15;
}

function drawItems(el, win) {
  const body = el.querySelector(".body");
  const keep = new Set();
  for (const item of win.items) {
    if (item.kind === "other" || item.kind === "control") continue;
    const key = `item-${item.n}`;
    keep.add(key);
    let node = body.querySelector(`[data-key="${key}"]`);
    if (!node || node.dataset.kind !== item.kind) {
      if (node) node.remove();
      node = document.createElement("div");
      node.dataset.key = key;
      node.dataset.kind = item.kind;
      node.className = "item " + item.kind;
      if (item.kind === "button") {
        const b = document.createElement("button");
        b.style.cssText = "width:100%;height:100%";
        b.addEventListener("click", () => send("click", win.id, item.n));
        node.append(b);
      } else if (item.kind === "check" || item.kind === "radio") {
        const label = document.createElement("label");
        const box = document.createElement("input");
        box.type = item.kind === "check" ? "checkbox" : "radio";
        box.addEventListener("click", (e) => {
          e.preventDefault();
          send("click", win.id, item.n);
        });
        label.append(box, document.createElement("span"));
        node.append(label);
      } else if (item.kind === "list") {
        // A list of multiple selection: a click on a row turns its selection over.
        const list = document.createElement("div");
        list.className = "rows";
        list.setAttribute("role", "listbox");
        list.setAttribute("aria-multiselectable", "true");
        node.append(list);
      } else if (item.kind === "edit") {
        const input = document.createElement("input");
        input.addEventListener("change", () => send("field", win.id, item.n, input.value));
        input.addEventListener("keydown", (e) => {
          if (e.key === "Enter") input.blur();
        });
        node.append(input);
      }
      body.append(node);
    }
    const [top, left, bottom, right] = item.rect;
    node.style.cssText = `top:${top}px;left:${left}px;width:${right - left}px;height:${bottom - top}px`;
    if (item.kind === "button") {
      const b = node.firstChild;
      b.textContent = item.text;
      b.disabled = !item.enabled;
    } else if (item.kind === "check" || item.kind === "radio") {
      const box = node.querySelector("input");
      box.checked = item.value !== 0;
      box.disabled = !item.enabled;
      node.querySelector("span").textContent = item.text;
    } else if (item.kind === "list") {
      drawRows(node.firstChild, win, item);
    } else if (item.kind === "edit") {
      const input = node.firstChild;
      input.setAttribute("aria-label", item.text === "" ? `field ${item.n}` : `field ${item.n}`);
      if (document.activeElement !== input) input.value = item.text;
      input.disabled = !item.enabled;
    } else {
      node.textContent = item.text;
    }
  }
  for (const node of [...body.querySelectorAll(".item")]) if (!keep.has(node.dataset.key)) node.remove();
}

function drawRows(list, win, item) {
  const selected = new Set(item.selected);
  const key = JSON.stringify([item.rows, item.selected, item.enabled]);
  if (list.dataset.shown !== key) {
    list.dataset.shown = key;
    list.replaceChildren();
    item.rows.forEach((text, k) => {
      const row = document.createElement("div");
      row.className = "row" + (selected.has(k) ? " selected" : "");
      row.setAttribute("role", "option");
      row.setAttribute("aria-selected", selected.has(k) ? "true" : "false");
      row.textContent = text;
      row.addEventListener("click", () => {
        if (item.enabled) send("row", win.id, item.n, k);
      });
      list.append(row);
    });
  }
  list.classList.toggle("disabled", !item.enabled);
  // The first row the program shows is at the top.
  if (list.dataset.first !== String(item.value)) {
    list.dataset.first = String(item.value);
    list.scrollTop = item.value * ROW_HEIGHT;
  }
}

// A picture the program drew: in a dialog where its pane is, and a click on it is a
// click at that point of the window; in a graphic window the window scrolls over it.
function drawPicture(el, win) {
  const body = el.querySelector(".body");
  let img = body.querySelector("img.picture");
  if (!img) {
    img = document.createElement("img");
    img.className = "picture";
    img.alt = win.title;
    img.draggable = false;
    if (win.dialog) {
      img.addEventListener("click", (e) => {
        const [top, left] = pictures.get(win.id)?.origin ?? [0, 0];
        send("point", win.id, top + Math.floor(e.offsetY), left + Math.floor(e.offsetX));
      });
    }
    body.append(img);
  }
  const picture = pictures.get(win.id);
  if (!picture) return;
  if (img.src !== picture.url) img.src = picture.url;
  if (win.dialog) img.style.cssText = `position:absolute;top:${picture.origin[0]}px;left:${picture.origin[1]}px`;
}

function drawWindows() {
  const live = new Set();
  const count = state.windows.length;
  state.windows.forEach((win, k) => {
    live.add(win.id);
    const el = shown.get(win.id) ?? makeWindow(win);
    shown.set(win.id, el);
    const [top, left, bottom, right] = win.bounds;
    el.style.cssText = `top:${top - TITLE_HEIGHT}px;left:${left}px;width:${right - left}px;` +
      `height:${bottom - top + TITLE_HEIGHT}px;z-index:${count - k}`;
    el.classList.toggle("active", win.active);
    el.classList.toggle("growable", win.grow === true);
    el.dataset.title = win.title;
    el.dataset.name = win.name;
    el.querySelector(".title span").textContent = win.title;
    if (win.sel !== undefined) drawText(el, win);
    if (win.graphic) drawPicture(el, win);
    drawItems(el, win);
  });
  for (const [id, el] of shown) {
    if (live.has(id)) continue;
    el.remove();
    shown.delete(id);
  }
}

// A prompt of the program: its text and buttons; the program waits for the answer.
function ask(m) {
  askedSeq = m.seq;
  promptBox.replaceChildren();
  promptBox.dataset.kind = m.kind;
  const text = document.createElement("p");
  text.textContent = m.text + (m.subject ? ` (${m.subject})` : "");
  promptBox.append(text);
  let input = null;
  const answer = (item) => {
    veil.hidden = true;
    send("answer", m.seq, item, input ? input.value : "");
  };
  const file = m.kind === "open dialog" || m.kind === "save dialog";
  if (m.kind === "colour picker") {
    input = document.createElement("input");
    input.type = "color";
    input.value = m.color;
    input.setAttribute("aria-label", "colour");
    promptBox.append(input);
  } else if (m.kind === "text entry" || file) {
    input = document.createElement("input");
    input.value = m.initial;
    input.setAttribute("aria-label", "answer");
    input.addEventListener("keydown", (e) => {
      if (e.key === "Enter") answer(1);
    });
    promptBox.append(input);
  }
  const row = document.createElement("div");
  row.className = "buttons";
  const buttons = m.buttons.length > 0 ? m.buttons : file || m.kind === "text entry" ? ["OK", "Cancel"] : ["OK"];
  buttons.forEach((title, k) => {
    const b = document.createElement("button");
    b.textContent = title;
    const item = m.buttons.length === 0 && title === "Cancel" ? 0 : k + 1;
    if (k + 1 === m.default) b.className = "default";
    b.addEventListener("click", () => answer(item));
    row.append(b);
  });
  promptBox.append(row);
  veil.hidden = false;
  (input ?? row.querySelector(".default") ?? row.firstChild).focus();
}

connect();
