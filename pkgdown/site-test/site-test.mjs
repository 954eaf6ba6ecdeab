// Opens every page of the built site in headless Chromium, served from
// 127.0.0.1, and fails when a page logs a JavaScript error, when a link,
// image, script or stylesheet inside the site does not resolve, or when a
// reference page lacks its example output. Saves screenshots of the home
// page, the two function reference pages and the benchmark article.
// Usage: node site-test.mjs SITE_DIR SCREENSHOT_DIR
import { createServer } from "node:http";
import { readFile, readdir, stat, mkdir } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { chromium } from "playwright-core";

const [siteArg, shotsArg] = process.argv.slice(2);
if (!siteArg || !shotsArg) throw new Error("usage: node site-test.mjs SITE_DIR SCREENSHOT_DIR");
const site = path.resolve(siteArg);
const shots = path.resolve(shotsArg);

const types = {
  ".html": "text/html", ".css": "text/css", ".js": "text/javascript", ".json": "application/json",
  ".png": "image/png", ".svg": "image/svg+xml", ".xml": "application/xml", ".txt": "text/plain",
  ".woff": "font/woff", ".woff2": "font/woff2", ".ttf": "font/ttf", ".ico": "image/x-icon", ".md": "text/markdown",
};

// The site's files, by path below the site's root.
async function walk(dir) {
  const out = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...(await walk(full)));
    else out.push(path.relative(site, full).split(path.sep).join("/"));
  }
  return out;
}
const files = new Set(await walk(site));
const pages = [...files].filter((f) => f.endsWith(".html")).sort();

// Resolves a URL path of the site to a file, as a static host would.
function fileFor(urlPath) {
  let p = decodeURIComponent(urlPath).replace(/^\/+/, "");
  if (p === "" || p.endsWith("/")) p += "index.html";
  return files.has(p) ? p : null;
}

const server = createServer(async (req, res) => {
  const file = fileFor(new URL(req.url, "http://localhost").pathname);
  if (!file) {
    res.writeHead(404).end("not found");
    return;
  }
  const body = await readFile(path.join(site, file));
  res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" }).end(body);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {
      // not on PATH under this name
    }
  }
  throw new Error("no Chromium found on PATH: install Debian's chromium or set CHROMIUM");
}
const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});

const problems = [];
const screenshots = {
  "index.html": "site-home.png",
  "reference/inverseMatrix.html": "site-reference-inverseMatrix.png",
  "reference/sqrtMatrix.html": "site-reference-sqrtMatrix.png",
  "articles/benchmarks.html": "site-article-benchmarks.png",
};
await mkdir(shots, { recursive: true });

const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
// Nothing may be fetched from outside the site.
await context.route((url) => !url.href.startsWith(origin), (route) => {
  problems.push(`request outside the site: ${route.request().url()}`);
  return route.abort();
});

for (const file of pages) {
  const page = await context.newPage();
  const report = (what) => problems.push(`${file}: ${what}`);
  page.on("pageerror", (err) => report(`JavaScript error: ${err.message}`));
  page.on("console", (msg) => {
    if (msg.type() === "error") report(`console error: ${msg.text()}`);
  });
  page.on("response", (resp) => {
    if (resp.url().startsWith(origin) && resp.status() >= 400) report(`${resp.status()} for ${resp.url()}`);
  });
  const response = await page.goto(`${origin}/${file}`, { waitUntil: "load" });
  if (!response || response.status() !== 200) report(`page answered ${response?.status()}`);
  await page.waitForLoadState("networkidle");

  const found = await page.evaluate(() => {
    const urls = [];
    for (const [sel, attr] of [["a[href]", "href"], ["img[src]", "src"], ["script[src]", "src"], ["link[href]", "href"]]) {
      for (const el of document.querySelectorAll(sel)) urls.push({ tag: el.tagName, raw: el.getAttribute(attr), url: el[attr] });
    }
    const brokenImages = [...document.images].filter((img) => !img.complete || img.naturalWidth === 0).map((img) => img.src);
    const ids = [...document.querySelectorAll("[id]")].map((el) => el.id);
    return { urls, brokenImages, ids };
  });
  for (const src of found.brokenImages) report(`image not shown: ${src}`);
  for (const { tag, raw, url } of found.urls) {
    if (!url.startsWith(origin)) continue; // outside links are not the site's
    const target = new URL(url);
    if (!fileFor(target.pathname)) report(`${tag} ${raw} does not resolve`);
    else if (target.hash && target.pathname === new URL(`${origin}/${file}`).pathname) {
      const id = decodeURIComponent(target.hash.slice(1));
      if (id && !found.ids.includes(id)) report(`${tag} ${raw}: no element with that id`);
    }
  }
  if (/^reference\/(?!index\.html$)/.test(file)) {
    const outputs = await page.locator("#ref-examples ~ * .r-out, #ref-examples + * .r-out").count();
    const section = await page.locator("#ref-examples").count();
    if (section === 0 || outputs === 0) report(`reference page without example output (${outputs} output lines)`);
    else console.log(`site-test: ${file}: ${outputs} lines of example output`);
  }
  if (screenshots[file]) {
    await page.screenshot({ path: path.join(shots, screenshots[file]), fullPage: true });
  }
  await page.close();
}

await browser.close();
server.close();
console.log(`site-test: opened ${pages.length} pages; screenshots in ${shots}: ${Object.values(screenshots).join(", ")}`);
if (problems.length > 0) {
  for (const p of problems) console.log(`site-test: FAILED ${p}`);
  process.exit(1);
}
console.log("site-test: no JavaScript error, every link and image inside the site resolves");
