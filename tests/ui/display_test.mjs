// End-to-end tests of the browser display: quelmor --ui is started on a copy of the
// blues example, and Debian's chromium, driven by playwright-core, uses it as a
// composer would. A screenshot of each step is kept in the artifacts folder.
//
//   node display_test.mjs QUELMOR_BINARY EXAMPLE_FOLDER ARTIFACTS_FOLDER
//
// Exits 77 (skipped, with the reason) where chromium or playwright-core is missing.

import { spawn, spawnSync } from "node:child_process";
import { cpSync, existsSync, readFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";

import { resolve } from "node:path";
const [binary, example, artifacts] = process.argv.slice(2).map((a) => resolve(a));
const CHROMIUM = "/usr/bin/chromium";

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(77);
}

if (!existsSync(CHROMIUM)) skip(`${CHROMIUM} is not installed (tools/install-deps.sh installs it)`);
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  skip("playwright-core is not installed in tests/ui (tools/install-deps.sh installs it)");
}

mkdirSync(artifacts, { recursive: true });
const work = mkdtempSync(join(tmpdir(), "quelmor-ui-"));
const folder = join(work, "blues");
cpSync(example, folder, { recursive: true });
mkdirSync(join(work, "config"));

// Starts quelmor --ui on the documents; resolves with the process and the page's address.
function startSession(documents, cwd = folder) {
  // The items play to the virtual MIDI back end, whose messages are logged.
  const child = spawn(binary, ["--midi-log", join(work, "midi.log"), "--ui", "--", ...documents], {
    cwd,
    env: { ...process.env, QUELMOR_MIDI_BACKEND: "virtual", XDG_CONFIG_HOME: join(work, "config") },
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.log = "";
  child.stderr.on("data", (d) => (child.log += d));
  child.done = new Promise((resolve) => child.on("exit", (code, signal) => resolve(code ?? signal)));
  return new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/(http:\/\/127\.0\.0\.1:\d+\/\?t=[0-9a-f]{32})/);
      if (m) resolve({ child, address: m[1] });
    });
    child.done.then((code) => reject(new Error(`quelmor ended (${code}) before its address: ${child.log}`)));
  });
}

const steps = [];
let current = null;   // the page of the step that runs, shot when the step fails
async function step(name, body) {
  const started = Date.now();
  try {
    await body();
  } catch (e) {
    if (current && !current.isClosed()) await current.screenshot({ path: join(artifacts, "failed.png") });
    throw e;
  }
  steps.push(`${name}: ${Date.now() - started} ms`);
  console.log(`ok - ${name}`);
}

const shot = (page, name) => page.screenshot({ path: join(artifacts, `${name}.png`) });

async function choose(page, menu, item) {
  await page.locator(`#menubar .menu[data-menu="${menu}"]`).click();
  await page.locator(`#menubar .menu.open li:not(.disabled)`, { hasText: item }).first().click();
}

// A window by its name (Grammar, Data, Tempo...), whatever document it holds.
const windowOf = (page, name) => page.locator(`.win[data-name="${name}"]`);
// The program's last state of that window, as the page holds it.
const modelOf = (page, name) => page.evaluate((n) => state.windows.find((w) => w.name === n || w.title === n), name);

// The prompt on the page whose text holds text, answered with its button titled button.
async function answer(page, text, button) {
  const prompt = page.locator("#veil:not([hidden]) #prompt", { hasText: text });
  await prompt.waitFor();
  await prompt.locator("button", { hasText: button }).first().click();
}

// The text of the window focused, its caret placed at the end as a click there places it.
async function caretAtEnd(page, name) {
  const area = windowOf(page, name).locator("textarea");
  await area.focus();
  await area.evaluate((a) => {
    a.setSelectionRange(a.value.length, a.value.length);
    a.dispatchEvent(new MouseEvent("mouseup"));
  });
  return area;
}

// A press on the element, dragged by (dx, dy) and released.
async function dragBy(page, locator, dx, dy) {
  const box = await locator.boundingBox();
  const [x, y] = [box.x + Math.min(20, box.width / 2), box.y + box.height / 2];
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y + dy, { steps: 4 });
  await page.mouse.up();
}

// A new page of the session at address, the one whose failures are shot.
async function openPage(address) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
  page.setDefaultTimeout(10000);
  current = page;
  await page.goto(address);
  return page;
}

const browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox"], headless: true });
let session = null;
try {
  session = await startSession(["-se.graphics", "-gr.blues"]);
  const { address } = session;
  const origin = address.slice(0, address.indexOf("/?"));
  const token = address.slice(address.indexOf("t=") + 2);

  await step("requests without the token are refused", async () => {
    for (const url of [`${origin}/`, `${origin}/display.js`, `${origin}/?t=${"0".repeat(32)}`,
      `${origin}/display.js?t=${token.slice(1)}`])
      assert.equal((await fetch(url)).status, 403, url);
    assert.equal((await fetch(`${origin}/../CMakeLists.txt?t=${token}`)).status, 404);
    assert.equal((await fetch(`${origin}/%2e%2e%2fCMakeLists.txt?t=${token}`)).status, 404);
    const page = await browser.newPage();
    await page.goto("about:blank");
    // A socket without the token, and one of another origin with it, are refused.
    const refused = await page.evaluate(async ([o, t]) => {
      const tryOpen = (url) => new Promise((done) => {
        const ws = new WebSocket(url);
        ws.onopen = () => done("open");
        ws.onerror = () => done("refused");
      });
      return [await tryOpen(`${o.replace("http", "ws")}/ws`), await tryOpen(`${o.replace("http", "ws")}/ws?t=${t}`)];
    }, [origin, token]);
    assert.deepEqual(refused, ["refused", "refused"]);
    await page.close();
  });

  let page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
  page.setDefaultTimeout(10000);
  current = page;
  await step("the page shows the menus and the windows", async () => {
    await page.goto(address);
    await page.locator('#menubar .menu[data-menu="Action"]').waitFor();
    await windowOf(page, "Grammar").locator("textarea").waitFor();
    assert.match(await windowOf(page, "Grammar").locator("textarea").inputValue(), /Chorus --> Quick Middle Last/);
    await shot(page, "1-opened");
  });

  await step("Produce items shows the item in the Data window", async () => {
    await choose(page, "Action", "Produce items");
    await page.waitForFunction(() => /Cdom7 .* Cdom9/s.test(document.querySelector('.win[data-name="Data"] textarea')?.value ?? ""));
    await shot(page, "2-produced");
  });

  await step("the item plays, its piano roll shown, its questions answered on the page", async () => {
    await choose(page, "Action", "Play selection");
    // The questions of the play come to the page: the derivation and the piano roll
    // are accepted, "Play again ?" is declined, which ends the play.
    const seen = [];
    let pictured = false;
    let declined = 0;   // when "Play again ?" was last declined: the play ends once none follows
    for (const deadline = Date.now() + 20000; Date.now() < deadline;) {
      // The picture is sent with the next frame of the display, which on a busy machine
      // can come after the last question: wait for it too.
      if (declined && Date.now() - declined > 500 && pictured) break;
      const picture = await page.evaluate(() => {
        const img = document.querySelector('.win[data-name="Graphic"] img');
        return img !== null && img.src.startsWith("data:image/png") && img.naturalWidth > 0;
      });
      if (picture && !pictured) {
        pictured = true;
        await shot(page, "4-piano-roll");
      }
      const prompt = page.locator("#veil:not([hidden]) #prompt");
      if (await prompt.count() > 0) {
        const text = await prompt.locator("p").textContent();
        if (seen.length === 0) await shot(page, "3-question");
        seen.push(text);
        if (/Play again/.test(text)) {
          await prompt.locator("button", { hasText: /^No$/ }).click();
          declined = Date.now();
          continue;
        }
        await prompt.locator("button.default").click();
      }
      await page.waitForTimeout(20);
    }
    assert.ok(seen.some((t) => /Selection contains variables/.test(t)), seen.join(" | "));
    assert.ok(pictured, `no piano roll picture; questions: ${seen.join(" | ")}`);
    await page.locator("#veil[hidden]").waitFor({ state: "attached" });
  });

  await step("a wrong metronome value is refused in the Tempo dialog", async () => {
    await choose(page, "Settings", "Metronome...");
    const tempo = windowOf(page, "Tempo");
    await tempo.locator('[data-key="item-1"] input').waitFor();
    await tempo.locator('[data-key="item-1"] input').fill("abc");
    await tempo.locator('[data-key="item-1"] input').press("Enter");
    // The dialog reads its fields when it is left: here for the Grammar window.
    await windowOf(page, "Grammar").locator(".title").dispatchEvent("mousedown");
    await page.locator("#veil:not([hidden]) #prompt", { hasText: "Incorrect numerical value" }).waitFor();
    await shot(page, "5-refused-metronome");
    await page.locator("#prompt button", { hasText: "OK" }).click();
    await page.locator("#veil[hidden]").waitFor({ state: "attached" });
  });

  const latencies = [];
  await step("keys typed in the Grammar window come back from the program", async () => {
    const area = await caretAtEnd(page, "Grammar");
    await page.keyboard.type("// typed");
    await page.waitForFunction(() => /\/\/ typed$/.test(document.querySelector('.win[data-name="Grammar"] textarea').value));
    // The round trip of one key, timed on the page: from the key-down to the text
    // that the program sends back holding its character.
    for (let k = 0; k < 10; ++k) {
      latencies.push(await area.evaluate((a, k) => new Promise((done) => {
        const length = a.value.length;
        const t0 = performance.now();
        a.dispatchEvent(new KeyboardEvent("keydown", { key: k % 2 ? "Backspace" : "!", bubbles: true, cancelable: true }));
        const look = () => (a.value.length !== length ? done(performance.now() - t0) : setTimeout(look, 0));
        look();
      }), k));
    }
    assert.match(await area.inputValue(), /\/\/ typed$/);
    await shot(page, "6-typed");
  });
  latencies.sort((a, b) => a - b);
  steps.push(`keystroke round trip: median ${latencies[latencies.length >> 1].toFixed(1)} ms, ` +
    `worst ${latencies[latencies.length - 1].toFixed(1)} ms`);

  await step("closing the page leaves the session running", async () => {
    await page.close();
    page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    await page.goto(address);
    await page.waitForFunction(() => /\/\/ typed$/.test(document.querySelector('.win[data-name="Grammar"] textarea')?.value ?? ""));
  });

  await step("the browser's paste is the program's Paste", async () => {
    const area = await caretAtEnd(page, "Grammar");
    await area.evaluate((a) => {
      const data = new DataTransfer();
      data.setData("text/plain", "\r\n// pasted\twith a tab");
      a.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => /\/\/ typed\n\/\/ pasted\twith a tab$/.test(document.querySelector('.win[data-name="Grammar"] textarea').value));
  });

  await step("a window moves by its title bar and grows by its corner", async () => {
    const grammar = windowOf(page, "Grammar");
    const [top, left, bottom, right] = (await modelOf(page, "Grammar")).bounds;
    await dragBy(page, grammar.locator(".title span"), 40, 30);
    await page.waitForFunction(([t, l]) => {
      const b = state.windows.find((w) => w.name === "Grammar").bounds;
      return b[0] === t + 30 && b[1] === l + 40;
    }, [top, left]);
    await dragBy(page, grammar.locator(".grow"), 50, 20);
    await page.waitForFunction(([h, w]) => {
      const b = state.windows.find((x) => x.name === "Grammar").bounds;
      return b[2] - b[0] === h + 20 && b[3] - b[1] === w + 50;
    }, [bottom - top, right - left]);
    await shot(page, "7-moved-grown");
  });

  await step("the MIDI devices dialog's lists take clicks on their rows", async () => {
    await choose(page, "Devices", "MIDI devices...");
    const row = page.locator('.win[data-title="MIDI devices"] [data-key="item-5"] .row', { hasText: "Quelmor MIDI log" });
    await row.waitFor();
    const was = await row.getAttribute("aria-selected");
    await row.click();
    await page.locator('.win[data-title="MIDI devices"] [data-key="item-5"] .row', { hasText: "Quelmor MIDI log" })
      .and(page.locator(`[aria-selected="${was === "true" ? "false" : "true"}"]`)).waitFor();
    await shot(page, "8-midi-devices");
    await page.locator('.win[data-title="MIDI devices"] .title button').click();
  });

  await step("the colour picker takes the colour chosen on the page", async () => {
    await choose(page, "Misc", "Change colours...");
    await answer(page, "Choose a colour", "Variables");
    const picker = page.locator('#veil:not([hidden]) #prompt input[type="color"]');
    await picker.fill("#ff0000");
    await page.locator("#prompt button", { hasText: "OK" }).click();
    await answer(page, "Choose a colour", "Variables");
    await picker.waitFor();
    assert.equal(await picker.inputValue(), "#ff0000");
    await page.locator("#prompt button", { hasText: "Cancel" }).click();
    await answer(page, "Choose a colour", "OK");
    await page.locator("#veil[hidden]").waitFor({ state: "attached" });
  });

  await step("quitting from the page asks the save question", async () => {
    await choose(page, "File", "Quit");
    const question = page.locator("#veil:not([hidden]) #prompt");
    await question.waitFor();
    await shot(page, "7-save-question");
    // Every document changed is asked about; each is left unsaved.
    let exited = false;
    session.child.done.then(() => (exited = true));
    const asked = [];
    while (!exited) {
      if (await question.count() > 0) {
        asked.push(await question.locator("p").textContent());
        const buttons = await question.locator("button").allTextContents();
        const dontSave = buttons.findIndex((b) => /^(Don.t save|No|Discard)/i.test(b));
        assert.ok(dontSave >= 0, `no button leaves the changes unsaved: ${buttons}`);
        await question.locator("button").nth(dontSave).click();
      }
      await new Promise((r) => setTimeout(r, 20));
    }
    assert.ok(asked.some((q) => /Save changes for .-gr\.blues./.test(q)), asked.join(" | "));
    assert.equal(await session.child.done, 0, session.child.log);
    // The notes played went to the virtual MIDI destination, whose log is written at the end.
    assert.match(readFileSync(join(work, "midi.log"), "utf8"), /^\d+: 9/m);
  });

  // A project with a sound-object prototype, made on the command line as the README makes it.
  const riff = join(work, "riff");
  mkdirSync(riff);
  writeFileSync(join(riff, "-ho.riff"), "riff\n");
  writeFileSync(join(riff, "-gr.riff"), "-ho.riff\n\nS --> riff - - riff\n");
  writeFileSync(join(riff, "phrase.qmda"), "C4 D4 E4\n");
  const made = spawnSync(binary, ["--midi-log", "/dev/null", "--answer", "Yes", "--answer", "No", "--answer", "No",
    "--menu", "Select all", "--menu", "Capture selection", "--menu", "Object prototypes",
    "--click", "Object Prototypes/Paste", "--click", "Object Prototypes/MIDI sequence", "--menu", "Save",
    "--answer", "-mi.riff", "-gr.riff", "phrase.qmda"], { cwd: riff, env: { ...process.env, QUELMOR_MIDI_BACKEND: "virtual",
    XDG_CONFIG_HOME: join(work, "config") }, encoding: "utf8" });
  assert.equal(made.status, 0, made.stderr);
  writeFileSync(join(riff, "-ho.riff"), "-mi.riff\nriff\n");
  let rules = "// Quelmor version QM2.9.8\nORD\n";
  for (let k = 0; k < 600; ++k) rules += `S${k} --> C4 D4 E4 S${k + 1}\n`;
  writeFileSync(join(riff, "-gr.big"), rules);

  session = await startSession(["-gr.riff"], riff);
  page = await openPage(session.address);

  await step("a click on the prototype's drawing moves its marker there", async () => {
    await choose(page, "Windows", "Object prototypes");
    const drawing = windowOf(page, "Object Prototypes").locator("img.picture");
    await page.waitForFunction(() => document.querySelector('.win[data-name="Object Prototypes"] img.picture')?.naturalWidth > 0);
    // The picture lies where the dialog's drawing is.
    assert.deepEqual(await drawing.evaluate((i) => [i.style.top, i.style.left]), ["120px", "344px"]);
    const before = await drawing.getAttribute("src");
    await drawing.click({ position: { x: 150, y: 60 } });
    await page.waitForFunction((b) => document.querySelector('.win[data-name="Object Prototypes"] img.picture').src !== b, before);
    await shot(page, "9-prototype-marker");
    await windowOf(page, "Object Prototypes").locator(".title button").click();
  });

  await step("a grammar of 600 rules opens in its window", async () => {
    await windowOf(page, "Grammar").locator(".title span").dispatchEvent("mousedown");
    await page.waitForFunction(() => state.windows.find((w) => w.name === "Grammar")?.active);
    await choose(page, "File", "Open file...");
    const asked = page.locator('#veil:not([hidden]) #prompt input[aria-label="answer"]');
    await asked.fill("-gr.big");
    // The window alone: from the file chosen (the answer's button pressed) to its text
    // shown on the page, timed on the page; the state's arrival is told apart.
    await page.evaluate(() => {
      const take = socket.onmessage;
      socket.onmessage = (e) => {
        if (window.stateAt === undefined && e.data.includes("S599 -->")) window.stateAt = performance.now();
        take(e);
      };
      document.querySelector("#prompt button.default").addEventListener("click", () => (window.chosenAt = performance.now()));
    });
    await page.locator("#prompt button.default").click();
    await page.waitForFunction(() => /S599 -->/.test(document.querySelector('.win[data-name="Grammar"] textarea')?.value ?? ""));
    const [chosen, arrived, now] = await page.evaluate(() => [window.chosenAt, window.stateAt, performance.now()]);
    steps.push(`600-rule grammar window shown ${(now - chosen).toFixed(0)} ms after the file was chosen (the window ` +
      `alone; its state arrived after ${(arrived - chosen).toFixed(0)} ms)`);
    await shot(page, "10-big-grammar");
  });

  await step("scrolling the text on the page moves the program's scroll bar", async () => {
    const area = windowOf(page, "Grammar").locator("textarea");
    await area.evaluate((a) => (a.scrollTop = 300 * parseFloat(getComputedStyle(a).lineHeight)));
    await page.waitForFunction(() => state.windows.find((w) => w.name === "Grammar").scroll[0] === 300);
    await choose(page, "File", "Quit");
    assert.equal(await session.child.done, 0, session.child.log);
  });

  // A derivation that never ends, paused and stopped from the page.
  writeFileSync(join(riff, "-gr.loop"), "S --> S S\n");
  session = await startSession(["-gr.loop"], riff);
  page = await openPage(session.address);

  await step("a pause waits for Resume; what is typed while a task runs is taken when it ends", async () => {
    const stopEnabled = () => state.menus.find((m) => m.title === "Action")?.items.find((i) => i.text === "Stop")?.enabled;
    // The program's text of the Tempo dialog's field.
    const field = () => page.evaluate(() => state.windows.find((w) => w.name === "Tempo")?.items.find((i) => i.n === 1)?.text);
    const fieldBecomes = (value) => page.waitForFunction(
      (v) => state.windows.find((w) => w.name === "Tempo")?.items.find((i) => i.n === 1)?.text === v, value);
    const typeTempo = async (value) => {
      const input = windowOf(page, "Tempo").locator('[data-key="item-1"] input');
      await input.fill(value);
      await input.press("Enter");
    };
    await choose(page, "Settings", "Metronome...");
    await windowOf(page, "Tempo").locator('[data-key="item-1"] input').waitFor();
    await choose(page, "Action", "Produce items");
    await page.waitForFunction(stopEnabled);
    await choose(page, "Action", "Pause");
    const resume = page.locator('.win[data-title="Resume or stop"] button', { hasText: "Resume" });
    await resume.waitFor();
    // Paused, the dialog takes typing at once.
    await typeTempo("75");
    await fieldBecomes("75");
    await shot(page, "11-paused");
    await resume.click();
    await page.locator('.win[data-title="Resume or stop"]').waitFor({ state: "detached" });
    // While the task runs, it waits: the program's field keeps what it had until the task ends.
    const before = await field();
    await typeTempo("90");
    await page.waitForTimeout(300);
    assert.equal(await field(), before);
    assert.ok(await page.evaluate(stopEnabled), "the derivation goes on");
    await choose(page, "Action", "Stop");
    await fieldBecomes("90");
    assert.ok(!(await page.evaluate(stopEnabled)));
    await choose(page, "File", "Quit");
    for (let k = 0; k < 5 && session.child.exitCode === null; ++k) {
      const prompt = page.locator("#veil:not([hidden]) #prompt");
      if (await prompt.count() > 0) await prompt.locator("button", { hasText: /^(Don.t save|No|Discard)/ }).first().click();
      await page.waitForTimeout(100);
    }
    assert.equal(await session.child.done, 0, session.child.log);
  });
} finally {
  await browser.close();
  if (session && session.child.exitCode === null) session.child.kill("SIGKILL");
  writeFileSync(join(artifacts, "timings.txt"), steps.join("\n") + "\n");
  console.log(steps.join("\n"));
  if (session) console.log(session.child.log);
  rmSync(work, { recursive: true, force: true });
}
