// Drives the sandbox's sign-in page in headless Chromium (Debian's /usr/bin/chromium) the
// way a user would: open the address, sign in when asked, press Authorize (or No thanks).
//
//   node authorize.mjs --url URL [--url URL ...] --user NAME [--password PW] [--deny]
//                      [--screenshot FILE]
//
// Several addresses are visited in order in one browser profile, so a sign-in carries over
// unless an address asks for a fresh one. For each address one JSON line is printed:
//   {"url":..., "signinShown":true|false, "authorized":true|false, "text":"..."}
// Exit status 0 when every address ended authorized (or denied with --deny), else 1.
// --screenshot saves the first page as it first shows (PNG), for the documentation.
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function parseArgs(argv) {
  const out = { urls: [], user: '', password: undefined, deny: false, screenshot: undefined };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--url') out.urls.push(argv[++i]);
    else if (a === '--user') out.user = argv[++i];
    else if (a === '--password') out.password = argv[++i];
    else if (a === '--deny') out.deny = true;
    else if (a === '--screenshot') out.screenshot = argv[++i];
    else throw new Error(`unknown argument ${a}`);
  }
  if (out.urls.length === 0) throw new Error('give at least one --url');
  if (out.password === undefined) out.password = out.user;
  return out;
}

const args = parseArgs(process.argv.slice(2));
const profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'authorize-profile-'));
let ok = true;
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.QUORVELLE_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  const page = context.pages()[0] || await context.newPage();
  for (const url of args.urls) {
    await page.goto(url);
    if (args.screenshot && url === args.urls[0]) await page.screenshot({ path: args.screenshot });
    const signin = page.locator('#username');
    const signinShown = await signin.count() > 0;
    if (signinShown && !args.deny) {
      await signin.fill(args.user);
      await page.locator('#password').fill(args.password);
    }
    await page.locator(args.deny ? '#deny' : '#authorize').click();
    await page.waitForLoadState('load');
    const result = page.locator('#result');
    const text = (await result.count()) > 0 ? (await result.innerText()).trim()
                                            : (await page.locator('body').innerText()).trim();
    const authorized = text.startsWith('You have authorized');
    if (authorized === args.deny) ok = false;
    console.log(JSON.stringify({ url, signinShown, authorized, text }));
  }
} catch (e) {
  console.log(JSON.stringify({ error: String(e && e.message || e) }));
  ok = false;
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(ok ? 0 : 1);
