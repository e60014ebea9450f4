// Headless Chromium as these machines run it: software WebGL 2 (SwiftShader), nothing that
// reaches out to the network, no sandbox when running as root.
import { chromium } from 'playwright-core';

export const PHONE = {
  viewport: { width: 412, height: 915 },
  deviceScaleFactor: 2.625,
  isMobile: true,
  hasTouch: true,
  locale: 'en-US',
};

export function launch(executablePath = process.env.CHROMIUM || '/usr/bin/chromium') {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // The back-forward cache on, as a phone's browser has it: Forward after Back shows the page
  // as it was left, without loading it again.
  return chromium.launch({
    executablePath, headless: true, args, ignoreDefaultArgs: ['--disable-back-forward-cache'],
  });
}
